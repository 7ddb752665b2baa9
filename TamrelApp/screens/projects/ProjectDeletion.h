#pragma once

#include "model/ProjectSpace.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tamrel {

// The project whose deletion waits for the user's confirmation, and the alert's texts.
class ProjectDeletion : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The projects screen asks before a deletion.")
    Q_PROPERTY(bool confirming READ confirming NOTIFY confirmingChanged)
    Q_PROPERTY(QString message READ message NOTIFY confirmingChanged)
    Q_PROPERTY(QString shownMessage READ shownMessage NOTIFY confirmingChanged)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY confirmingChanged)

public:
    using QObject::QObject;

    bool confirming() const { return pending_.has_value(); }
    // "“Trip” and its 3 file links will be removed. …"; empty while nothing waits.
    QString message() const;
    // The message as the alert shows it: a very long name is cut, so the sentence after it and
    // the alert's buttons stay in the window. A reader hears `message` whole.
    QString shownMessage() const;
    // "Delete “Trip”"; empty while nothing waits.
    QString confirmTitle() const;

    // The project waiting; none when nothing does.
    const std::optional<ProjectSpace>& pending() const { return pending_; }
    // Asks about `space`, replacing a question still open.
    void ask(ProjectSpace space);
    // Nothing waits any more.
    void clear();

signals:
    void confirmingChanged();

private:
    std::optional<ProjectSpace> pending_;
};

} // namespace tamrel
