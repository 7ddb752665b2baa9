#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tamrel {

class AppProjects;

// What the page shows of the last deleted project, which the model's projects remember: the
// notice with its Undo for a few seconds after the deletion, and the restore entry of the header
// for as long as the project is remembered.
class DeletedProjectNotice : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The projects screen shows the deleted project.")
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool canRestore READ canRestore NOTIFY changed)
    Q_PROPERTY(QString restoreLabel READ restoreLabel NOTIFY changed)

public:
    using QObject::QObject;

    // Reads the deleted project of `projects` (none: nothing is shown); the owner calls
    // `refresh` when they announce a change.
    void setProjects(AppProjects* projects);
    void refresh() { emit changed(); }

    bool shown() const;
    // "Deleted “Trip”".
    QString text() const;
    bool canRestore() const;
    // "Restore “Trip”".
    QString restoreLabel() const;

signals:
    void changed();

private:
    QPointer<AppProjects> projects_;
};

} // namespace tamrel
