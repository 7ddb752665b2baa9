/*
 * Turns model signals into the rows and properties the Home screen binds to, and clicks on them
 * back into model calls. modelSet and setCleanup connect the sources and read them once; after
 * that the signals call the matching read method. The cleanup cards depend on both the overview
 * and folders_, which is why readRoots also calls readCleanup. The methods that take a row check
 * it against the list behind the cards or rows, and ignore one out of range.
 */
#include "screens/home/HomeController.h"

#include "kit/DisplayFormat.h"
#include "model/AppModel.h"
#include "model/CleanupOverview.h"
#include "scaffold/Navigation.h"
#include "screens/home/HomeCategory.h"
#include "screens/home/HomeCleanupCard.h"
#include "screens/home/HomeGreeting.h"

#include <QTime>

namespace tamrel {

namespace {

// The summary's host for downloads whose address names no known origin; the Downloads screen
// calls that group "unknown".
constexpr const char* kOtherMetadataHost = "Other metadata";

// Copies at most kListed rows; a list of two is copied whole, since the smaller of 2 and 4 is
// taken.
template <class Row> std::vector<Row> firstListed(const std::vector<Row>& rows) {
    return {rows.begin(), rows.begin() + std::min(rows.size(), HomeController::kListed)};
}

} // namespace

HomeController::HomeController(QObject* parent)
    : ScreenController(parent), categories_(this), cleanupCards_(this), recentFiles_(this),
      sources_(this) {
    // Fills both card rows before a model arrives: the categories show a dash, the cleanup cards
    // "Not connected".
    categories_.update(homeCategoryFaces(nullptr));
    cleanupCards_.update(homeCleanupFaces(nullptr));
}

// The signals report only later changes, so both reads run once at the end. They use model_ rather
// than the parameter, so it must already be set when this is called.
void HomeController::modelSet(AppModel* model) {
    follow(foldersOf(model), &AppFolders::rootsChanged, this, &HomeController::readRoots);
    followLibraryAvailability([this] { readRoots(); });
    follow(model, &AppModel::librarySummaryChanged, this, &HomeController::readSummary);
    readRoots();
    readSummary();
}

void HomeController::setCleanup(CleanupOverview* cleanup) {
    if (cleanup == cleanup_)
        return;
    // Without this the previous overview would go on triggering readCleanup after it was replaced.
    if (cleanup_)
        cleanup_->disconnect(this);
    cleanup_ = cleanup;
    if (cleanup_)
        connect(cleanup_, &CleanupOverview::overviewChanged, this, &HomeController::readCleanup);
    // Read before the signal, so that whoever reacts to it finds the cards already rebuilt.
    readCleanup();
    emit cleanupChanged();
}

void HomeController::setPageWidth(qreal width) {
    // pageWidth_ starts at 0, which qFuzzyCompare matches only with 0 itself, so the first real
    // width is always laid out.
    if (qFuzzyCompare(width, pageWidth_))
        return;
    pageWidth_ = width;
    layout_ = HomeLayout::forWidth(width);
    emit layoutChanged();
}

void HomeController::readRoots() {
    FolderReach reach;
    reach.libraryUnavailable = libraryUnavailable();
    // Without a model both counts stay 0, which reads as no folder connected.
    if (model_)
        for (const FolderGrant& root : model_->folders()->roots()) {
            ++reach.connected;
            reach.available += root.available ? 1 : 0;
        }
    if (reach.connected != folders_.connected || reach.available != folders_.available ||
        reach.libraryUnavailable != folders_.libraryUnavailable) {
        // Compared before folders_ is overwritten. The new value must be stored before readCleanup
        // and the signal, since the cards and unavailable() both read it.
        const bool availabilityTurned = reach.libraryUnavailable != folders_.libraryUnavailable;
        folders_ = reach;
        readCleanup();
        if (availabilityTurned)
            emit unavailableChanged();
    }
    // Tracked apart from the counts: going from one folder to two rebuilds the cleanup cards but
    // does not emit hasRootsChanged.
    const bool hasRoots = reach.connected > 0;
    if (hasRoots == hasRoots_)
        return;
    hasRoots_ = hasRoots;
    emit hasRootsChanged();
}

void HomeController::readSummary() {
    const LibrarySummary* summary = model_ ? model_->librarySummary().get() : nullptr;
    categories_.update(homeCategoryFaces(summary));
    recentFiles_.setRecords(summary ? firstListed(summary->recentFiles)
                                    : std::vector<LibraryRecord>{});
    sources_.update(summary ? firstListed(summary->sources) : std::vector<DownloadSourceSummary>{});
    // The library counts its folders among its items; the figure says "files".
    std::int64_t files = 0;
    // With 120 items of which 20 are folders the figure is 100; a summary without a folder entry
    // subtracts nothing.
    if (summary) {
        const auto folders = summary->categories.find(FileKind::folder);
        files =
            summary->itemCount - (folders == summary->categories.end() ? 0 : folders->second.count);
    }
    // Compares the formatted text, so the signal is sent only when the figure on screen differs.
    const QString count = DisplayFormat::integer(files);
    if (count != itemCountText_) {
        itemCountText_ = count;
        emit itemCountTextChanged();
    }
}

void HomeController::readCleanup() {
    // cleanup_ is a QPointer and turns null when the overview is destroyed; the cards then fall
    // back to the texts for no overview.
    cleanupCards_.update(homeCleanupFaces(cleanup_, folders_));
}

QString HomeController::greeting() const {
    return homeGreeting(QTime::currentTime().hour());
}

void HomeController::showLibrary(std::optional<FileKind> kind, const QString& preset) {
    if (model_)
        Navigation::showLibrary(*model_, kind, preset);
}

void HomeController::showAllFiles() {
    showLibrary(std::nullopt, QStringLiteral("all"));
}

void HomeController::showRecentFiles() {
    showLibrary(std::nullopt, QStringLiteral("recent"));
}

void HomeController::openCategory(int row) {
    const auto& categories = HomeCategory::all();
    // The row is a position in HomeCategory::all(), the order in which homeCategoryFaces built the
    // cards.
    if (row < 0 || row >= static_cast<int>(categories.size()))
        return;
    showLibrary(categories[static_cast<std::size_t>(row)].kind, QStringLiteral("all"));
}

void HomeController::openRecentFile(int row) {
    const auto& records = recentFiles_.records();
    if (!model_ || row < 0 || row >= static_cast<int>(records.size()))
        return;
    // A copy, because a new summary arriving during the setters below would replace the list and
    // leave a reference dangling.
    const LibraryRecord record = records[static_cast<std::size_t>(row)];
    // Query, kind and preset are reset so that a filter left from earlier does not keep the file
    // out of the list.
    model_->setQuery(QString());
    model_->setLibraryKind(std::nullopt);
    model_->setLibraryPreset(QStringLiteral("all"));
    // The library first: the move lets go of any selection the page it leaves made.
    model_->setSection(AppSection::files);
    model_->setSelectedFile(record);
    model_->setSelectedIDs({record.path});
}

// Both pointers are checked separately: without an overview the storage section still opens, just
// with no category selected. An empty category, as reviewCleanup passes, stands for no particular
// one.
void HomeController::showCleanup(std::optional<CleanupCategory> category) {
    if (cleanup_)
        cleanup_->selectCategory(category);
    if (model_)
        model_->setSection(AppSection::storage);
}

void HomeController::reviewCleanup() {
    showCleanup(std::nullopt);
}

void HomeController::openCleanupCard(int row) {
    const auto& cards = HomeCleanupCard::all();
    if (row < 0 || row >= static_cast<int>(cards.size()))
        return;
    showCleanup(cards[static_cast<std::size_t>(row)].category);
}

void HomeController::showAllSources() {
    if (model_)
        model_->setSection(AppSection::downloads);
}

// Sets the source selection before changing section, the reverse of openRecentFile, which has to
// select after the move.
void HomeController::openSource(int row) {
    const auto& sources = sources_.sources();
    if (!model_ || row < 0 || row >= static_cast<int>(sources.size()))
        return;
    const std::string& host = sources[static_cast<std::size_t>(row)].host;
    model_->setDownloadSourceSelection(host == kOtherMetadataHost ? QStringLiteral("unknown")
                                                                  : QString::fromStdString(host));
    model_->setSection(AppSection::downloads);
}

void HomeController::chooseFolder() {
    if (model_)
        model_->folders()->presentFolderPicker(std::nullopt, false);
}

void HomeController::refresh() {
    // A second press during the scan it started asks for nothing more.
    if (model_ && !model_->folders()->isIndexing())
        model_->folders()->rescan();
}

void HomeController::pauseIndexing() {
    if (model_)
        model_->folders()->pauseIndexing();
}

} // namespace tamrel

#include "moc_HomeController.cpp"
