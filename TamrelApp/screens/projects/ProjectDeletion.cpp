/*
 * Holds the one project awaiting confirmation and words the alert from it. `ask` fills it, `clear`
 * empties it, and the texts follow from whether it is set.
 */
#include "screens/projects/ProjectDeletion.h"

#include "screens/projects/ProjectRules.h"

namespace tamrel {

QString ProjectDeletion::message() const {
    return pending_ ? projectrules::deleteMessage(*pending_) : QString();
}

QString ProjectDeletion::shownMessage() const {
    // About four lines of the alert's width.
    constexpr int kShownNameLimit = 120;
    return pending_ ? projectrules::shownDeleteMessage(*pending_, kShownNameLimit) : QString();
}

QString ProjectDeletion::confirmTitle() const {
    return pending_ ? projectrules::deleteButton(pending_->name) : QString();
}

void ProjectDeletion::ask(ProjectSpace space) {
    pending_ = std::move(space);
    // Emitted on replacement too: `confirming` stays true but the texts change.
    emit confirmingChanged();
}

void ProjectDeletion::clear() {
    if (!pending_)
        return;
    pending_.reset();
    emit confirmingChanged();
}

} // namespace tamrel

#include "moc_ProjectDeletion.cpp"
