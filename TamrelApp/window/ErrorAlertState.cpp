/*
 * Presents the model's error state to the alert and passes its actions back. Nothing is cached:
 * each getter reads the model and falls back to false or an empty text without one.
 */
#include "window/ErrorAlertState.h"

#include "model/AppModel.h"

namespace tamrel {

void ErrorAlertState::modelSet(AppModel* model) {
    follow(model, &AppModel::errorMessageChanged, this, &ErrorAlertState::errorChanged);
    // An error message change can alter the rebuild offer as well, so it is announced from both
    // sources.
    follow(model, &AppModel::errorMessageChanged, this, &ErrorAlertState::canRebuildIndexChanged);
    follow(foldersOf(model), &AppFolders::canRebuildIndexChanged, this,
           &ErrorAlertState::canRebuildIndexChanged);
    emit errorChanged();
    emit canRebuildIndexChanged();
}

bool ErrorAlertState::canRebuildIndex() const {
    return model_ && model_->showsDamagedIndex();
}

void ErrorAlertState::rebuildIndex() {
    if (model_)
        model_->folders()->rebuildIndex();
}

bool ErrorAlertState::presented() const {
    return model_ && model_->errorMessage().has_value();
}

QString ErrorAlertState::message() const {
    // No message and an empty one look alike here; presented() tells them apart.
    return model_ ? model_->errorMessage().value_or(QString()) : QString();
}

void ErrorAlertState::dismiss() {
    if (model_)
        model_->dismissError();
}

} // namespace tamrel

#include "moc_ErrorAlertState.cpp"
