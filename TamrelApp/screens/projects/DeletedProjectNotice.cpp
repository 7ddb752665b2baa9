/*
 * Turns the deletion the projects model remembers into notice and restore texts. The model is read
 * on each call and nothing is kept here, so `changed` is what makes bindings read again.
 */
#include "screens/projects/DeletedProjectNotice.h"

#include "model/AppProjects.h"
#include "screens/projects/ProjectRules.h"

namespace tamrel {

void DeletedProjectNotice::setProjects(AppProjects* projects) {
    projects_ = projects;
    emit changed();
}

bool DeletedProjectNotice::shown() const {
    // The flag alone is not enough; without a remembered project there is no name to show.
    return projects_ && projects_->showsDeletedSpaceNotice() && projects_->recentlyDeletedSpace();
}

QString DeletedProjectNotice::text() const {
    return canRestore() ? projectrules::deletedNotice(projects_->recentlyDeletedSpace()->name)
                        : QString();
}

bool DeletedProjectNotice::canRestore() const {
    return projects_ && projects_->recentlyDeletedSpace();
}

QString DeletedProjectNotice::restoreLabel() const {
    return canRestore() ? projectrules::restoreLabel(projects_->recentlyDeletedSpace()->name)
                        : QString();
}

} // namespace tamrel

#include "moc_DeletedProjectNotice.cpp"
