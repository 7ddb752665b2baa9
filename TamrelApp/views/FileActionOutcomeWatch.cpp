#include "views/FileActionOutcomeWatch.h"

#include "model/AppModel.h"
#include "model/AppPlans.h"

namespace tamrel {

void FileActionOutcomeWatch::reviewOpening() {
    line_.reviewOpening(newestReceipt());
}

void FileActionOutcomeWatch::clear() {
    if (line_.clear())
        emit told();
}

void FileActionOutcomeWatch::modelSet(AppModel* model) {
    if (model)
        follow(model->plans(), &AppPlans::actionsChanged, this,
               &FileActionOutcomeWatch::readReceipts);
}

void FileActionOutcomeWatch::readReceipts() {
    if (line_.follow(newestReceipt()))
        emit told();
}

const ActionReceipt* FileActionOutcomeWatch::newestReceipt() const {
    return model_ ? model_->plans()->newestAction() : nullptr;
}

} // namespace tamrel

#include "moc_FileActionOutcomeWatch.cpp"
