#include "window/ErrorAlertState.h"

#include "model/AppModel.h"

namespace tamrel {

void ErrorAlertState::setModel(AppModel* model) {
    if (model_ == model)
        return;
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    if (model_) {
        connect(model_, &AppModel::errorMessageChanged, this, &ErrorAlertState::errorChanged);
        connect(model_, &AppModel::canRebuildIndexChanged, this,
                &ErrorAlertState::canRebuildIndexChanged);
    }
    emit modelChanged();
    emit errorChanged();
    emit canRebuildIndexChanged();
}

bool ErrorAlertState::canRebuildIndex() const {
    return model_ && model_->canRebuildIndex();
}

void ErrorAlertState::rebuildIndex() {
    if (model_)
        model_->rebuildIndex();
}

bool ErrorAlertState::presented() const {
    return model_ && model_->errorMessage().has_value();
}

QString ErrorAlertState::message() const {
    return model_ ? model_->errorMessage().value_or(QString()) : QString();
}

void ErrorAlertState::dismiss() {
    if (model_)
        model_->dismissError();
}

} // namespace tamrel

#include "moc_ErrorAlertState.cpp"
