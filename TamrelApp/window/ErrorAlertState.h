#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tamrel {

class AppModel;

// The main window's error alert: open exactly while the model holds an error message (an empty
// one too), showing that text as it stands.
class ErrorAlertState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tamrel::AppModel* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(bool presented READ presented NOTIFY errorChanged)
    Q_PROPERTY(QString message READ message NOTIFY errorChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    // A damaged index: the alert offers to rebuild it beside OK.
    Q_PROPERTY(bool canRebuildIndex READ canRebuildIndex NOTIFY canRebuildIndexChanged)

public:
    using QObject::QObject;

    AppModel* model() const { return model_; }
    void setModel(AppModel* model);
    bool presented() const;
    QString message() const;
    QString title() const { return QStringLiteral("Tamrel needs your attention"); }

    bool canRebuildIndex() const;

    // OK, or any other way the alert went away: clears the message (again, harmlessly).
    Q_INVOKABLE void dismiss();
    // Moves the damaged index aside and builds a new one; the alert closes.
    Q_INVOKABLE void rebuildIndex();

signals:
    void modelChanged();
    void errorChanged();
    void canRebuildIndexChanged();

private:
    QPointer<AppModel> model_;
};

} // namespace tamrel
