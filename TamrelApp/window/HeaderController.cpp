/*
 * Connects the header to the model: it reports page and library size, forwards the user's actions,
 * and reacts to query and section changes. The last seen section is kept in section_, because a
 * section change has to be judged by both the page left and the page entered.
 */
#include "window/HeaderController.h"

#include "kit/DisplayFormat.h"
#include "model/AppModel.h"
#include "scaffold/Navigation.h"
#include "window/SectionChange.h"

namespace tamrel {

HeaderController::HeaderController(QObject* parent) : ScreenController(parent) {}

void HeaderController::modelSet(AppModel* model) {
    // The reaction follows changes only: the text the model holds when the header appears is
    // left alone.
    follow(model, &AppModel::queryChanged, this, &HeaderController::queryChanged);
    follow(model, &AppModel::sectionChanged, this, &HeaderController::atHomeChanged);
    follow(model, &AppModel::sectionChanged, this, &HeaderController::sectionChanged);
    // Records the starting page, so the first change is compared with it and not with the default
    // overview.
    if (model)
        section_ = model->section();
    follow(model, &AppModel::librarySummaryChanged, this, &HeaderController::librarySizeChanged);
    // Announced by hand, as swapping the model changes these values without a signal from it.
    // atHomeChanged also notifies showsSearchText.
    emit atHomeChanged();
    emit librarySizeChanged();
}

bool HeaderController::atHome() const {
    return !model_ || model_->section() == AppSection::overview;
}

QString HeaderController::librarySize() const {
    const auto summary = model_ ? model_->librarySummary() : nullptr;
    // A missing model or summary counts as 0 bytes.
    return DisplayFormat::byteCount(summary ? summary->totalBytes : 0);
}

void HeaderController::returnHome() {
    if (model_)
        Navigation::returnHome(*model_);
}

void HeaderController::submitSearch() {
    if (model_)
        Navigation::submitSearch(*model_);
}

void HeaderController::clearSearch() {
    if (model_)
        model_->setQuery(QString());
}

void HeaderController::connectHome() {
    if (model_)
        model_->folders()->addHomeFolder();
}

void HeaderController::queryChanged() {
    if (model_)
        Navigation::followSearchText(*model_);
}

void HeaderController::sectionChanged() {
    if (!model_)
        return;
    // The old section is taken before section_ is overwritten. When the pair does not keep the
    // selection, both the selected file and the selected IDs are emptied, so neither outlives the
    // other.
    const AppSection from = section_;
    section_ = model_->section();
    if (!sectionChangeKeepsSelection(from, section_)) {
        model_->setSelectedFile(std::nullopt);
        model_->setSelectedIDs({});
    }
}

bool HeaderController::showsSearchText() const {
    return model_ && sectionShowsSearchText(model_->section());
}

} // namespace tamrel

#include "moc_HeaderController.cpp"
