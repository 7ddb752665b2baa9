/*
 * Swaps the model under a screen's controller and supplies the services its work runs on.
 */
#include "scaffold/ScreenController.h"

#include "model/AppFolders.h"
#include "model/AppModel.h"

namespace tamrel {

void ScreenController::setModel(AppModel* model) {
    if (model == model_)
        return;
    // Old subscriptions go before `modelSet` adds new ones; clearing later would drop those too.
    subscriptions_.clear();
    model_ = model;
    modelSet(model);
    emit modelChanged();
}

void ScreenController::modelSet(AppModel*) {}

bool ScreenController::libraryUnavailable() const {
    return model_ && model_->folders()->libraryUnavailable();
}

void ScreenController::followLibraryAvailability(std::function<void()> changed) {
    follow(foldersOf(model_), &AppFolders::libraryUnavailableChanged, this, std::move(changed));
}

TaskServices ScreenController::services() const {
    // Services set on the controller win over the engine's.
    return services_ ? *services_ : TaskServices::of(this);
}

} // namespace tamrel

#include "moc_ScreenController.cpp"
