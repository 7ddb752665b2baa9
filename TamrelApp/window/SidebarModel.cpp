/*
 * Keeps the sidebar's list in step with the application model and turns a chosen row into
 * navigation. A model signal leads to update(), which copies the needed state into a SidebarInput,
 * has the row functions build a complete new list and hands that to the base class. activate()
 * works the other way: it runs a row's action through Navigation, and the resulting model changes
 * come back as signals that refresh the rows. Beside this, followIndexing() and tellOutcome()
 * share `startTold_` and one delayed announcement to decide what a screen reader hears of a scan.
 */
#include "window/SidebarModel.h"

#include "model/AppModel.h"
#include "scaffold/Navigation.h"
#include "scaffold/TaskServices.h"

#include <QScopedValueRollback>
#include <algorithm>

namespace tamrel {

namespace {

// The switch has no default, so the compiler can warn about a kind without a case; the return
// after it covers a value outside the enum.
SidebarModel::RowKind rowKind(SidebarRow::Kind kind) {
    switch (kind) {
    case SidebarRow::Kind::brand:
        return SidebarModel::Brand;
    case SidebarRow::Kind::entry:
        return SidebarModel::Entry;
    case SidebarRow::Kind::divider:
        return SidebarModel::Divider;
    case SidebarRow::Kind::locationsHeader:
        return SidebarModel::Locations;
    case SidebarRow::Kind::connectionMessage:
        return SidebarModel::Message;
    case SidebarRow::Kind::folder:
        return SidebarModel::Folder;
    case SidebarRow::Kind::moreToggle:
        return SidebarModel::More;
    case SidebarRow::Kind::savedSearch:
        return SidebarModel::Search;
    }
    return SidebarModel::Divider;
}

// The identity is the row's key, so keys must be distinct within a list. Titles would not do: two
// saved searches may share a name, but their keys are built from their ids.
RowTable<SidebarRow> sidebarTable() {
    using Row = const SidebarRow&;
    return {
        .roles = {{SidebarModel::KindRole, "kind",
                   [](Row r) { return QVariant(static_cast<int>(rowKind(r.kind))); }},
                  {SidebarModel::TitleRole, "title", [](Row r) { return QVariant(r.title); }},
                  {SidebarModel::SymbolRole, "symbol", [](Row r) { return QVariant(r.symbol); }},
                  {SidebarModel::CountRole, "count", [](Row r) { return QVariant(r.count); }},
                  {SidebarModel::IdentifierRole, "identifier",
                   [](Row r) { return QVariant(r.identifier); }},
                  {SidebarModel::ActiveRole, "active", [](Row r) { return QVariant(r.active); }},
                  {SidebarModel::PathRole, "path", [](Row r) { return QVariant(r.path); }},
                  {SidebarModel::ScanningRole, "scanning",
                   [](Row r) { return QVariant(r.scanning); }},
                  {SidebarModel::UnavailableRole, "unavailable",
                   [](Row r) { return QVariant(r.unavailable); }},
                  {SidebarModel::ExpandedRole, "expanded",
                   [](Row r) { return QVariant(r.expanded); }}},
        .displayRole = SidebarModel::TitleRole,
        .identity = [](Row r) { return r.key; }};
}

} // namespace

// Rows keep their place across updates (see RowListModel): the list never resets.
SidebarModel::SidebarModel(QObject* parent) : RowListModel(sidebarTable(), parent) {
    // There is no model yet, so this fills the list with the fixed rows alone.
    update();
}

// Setting the same model again returns early and keeps the subscriptions and the announcement
// state. A null model is allowed: the rows then fall back to those built from an empty input.
void SidebarModel::setModel(AppModel* model) {
    if (model == model_)
        return;
    // A list model cannot be a ScreenController; it follows the model the same way.
    subscriptions_.clear();
    model_ = model;
    // Every property the rows or the status line read.
    for (auto signal :
         {&AppModel::sectionChanged, &AppModel::librarySummaryChanged,
          &AppModel::libraryKindChanged, &AppModel::libraryPresetChanged, &AppModel::queryChanged})
        subscriptions_.follow(model, signal, this, &SidebarModel::update);
    if (model) {
        for (auto signal : {&AppFolders::connectionMessageChanged, &AppFolders::rootsChanged,
                            &AppFolders::activeScanRootPathChanged})
            subscriptions_.follow(foldersOf(model), signal, this, &SidebarModel::update);
        subscriptions_.follow(model->projects(), &AppProjects::savedSearchesChanged, this,
                              &SidebarModel::update);
        for (auto signal : {&AppFolders::isIndexingChanged, &AppFolders::isPausedChanged})
            subscriptions_.follow(foldersOf(model), signal, this, &SidebarModel::statusChanged);
        subscriptions_.follow(foldersOf(model), &AppFolders::isIndexingChanged, this,
                              &SidebarModel::followIndexing);
        subscriptions_.follow(foldersOf(model), &AppFolders::outcomeTold, this,
                              &SidebarModel::tellOutcome);
    }
    // A run already under way when the model arrives was not started in front of the reader.
    wasIndexing_ = indexing();
    // A start already told, or still waiting for its delay, belonged to the former model.
    startTold_ = false;
    if (startAnnouncement_)
        startAnnouncement_->cancel();
    // Off during this update, so the folders the model arrives with are not reported as new. If it
    // arrives with two folders, `folderAdded` stays silent; a third one connected later is sent.
    foldersKnown_ = false;
    update();
    foldersKnown_ = model != nullptr;
    emit modelChanged();
    emit statusChanged();
}

// The rows are rebuilt before the signal goes out, so a handler already reads the new list.
void SidebarModel::setFooter(bool footer) {
    if (footer == footer_)
        return;
    footer_ = footer;
    update();
    emit footerChanged();
}

// Whether the More group is open is kept here rather than in the application model, so it survives
// a change of model.
void SidebarModel::setAdvancedExpanded(bool expanded) {
    if (expanded == advancedExpanded_)
        return;
    advancedExpanded_ = expanded;
    update();
    emit advancedExpandedChanged();
}

QString SidebarModel::statusText() const {
    return model_
               ? sidebarStatusText(model_->folders()->isIndexing(), model_->folders()->isPaused())
               : sidebarStatusText(false, false);
}

bool SidebarModel::indexing() const {
    return model_ && model_->folders()->isIndexing();
}

// Compares with the last known state, so a signal without a real change does nothing. A start is
// scheduled for telling only if the user asked for the scan and no earlier start is still open.
// Each other change, a start that fails this test included, goes on to the queued check at the
// end.
void SidebarModel::followIndexing() {
    const bool now = indexing();
    if (now == wasIndexing_)
        return;
    wasIndexing_ = now;
    // `now` can be true only with a live model, so `model_` needs no check of its own here.
    if (now && !startTold_ && model_->folders()->scanAsked()) {
        startTold_ = true;
        // Told once the run has gone on a moment: a refresh that ends at once is told once, by
        // its outcome, rather than by two lines a reader hears cut into each other.
        if (!startAnnouncement_)
            startAnnouncement_ =
                std::make_unique<Debounce>(TaskServices::of(this).clock, kStartToldAfter);
        startAnnouncement_->schedule([this] {
            // Asked again once the delay is over, because the run may have stopped meanwhile and
            // the status text would then no longer speak of indexing.
            if (indexing())
                announceIndexing(statusText());
        });
        return;
    }
    // A run that stopped without an outcome (superseded, or a cleanup took over) leaves the
    // next start to be told, unless a new run took its place at once.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // This runs from the event loop, after the code that stopped the run has finished. If
            // a new run has started by then, `startTold_` stays set and the scan is not announced
            // a second time. If none has, the flag is cleared and a start still waiting is
            // cancelled. With `this` as context, Qt drops the call when the object is destroyed
            // first.
            if (indexing())
                return;
            startTold_ = false;
            if (startAnnouncement_)
                startAnnouncement_->cancel();
        },
        Qt::QueuedConnection);
}

// An outcome closes the scan whether or not its start was told. If it comes 0.2 seconds after the
// start, the waiting announcement is cancelled and only the outcome is heard. An empty line still
// resets the state but announces nothing.
void SidebarModel::tellOutcome(const QString& line) {
    startTold_ = false;
    if (startAnnouncement_)
        startAnnouncement_->cancel();
    announceIndexing(line);
}

// The text is stored before the signal because handlers read it from the property. The signal is
// sent even when the text equals the last one, so two scans with the same outcome are both told.
void SidebarModel::announceIndexing(const QString& text) {
    if (text.isEmpty())
        return;
    indexingAnnouncement_ = text;
    emit indexingAnnounced();
}

// Copies the model's state into plain values, so the row functions need no model. Without a model
// only the state of the More group is filled in.
SidebarInput SidebarModel::input() const {
    SidebarInput input;
    input.advancedExpanded = advancedExpanded_;
    if (!model_)
        return input;
    const AppModel& model = *model_;
    input.section = model.section();
    input.libraryKind = model.libraryKind();
    input.libraryPreset = model.libraryPreset();
    input.query = model.query();
    // Until there is a summary the category map stays empty, and categoryCount() then gives 0 for
    // each category.
    if (const auto& summary = model.librarySummary()) {
        input.itemCount = summary->itemCount;
        input.largeFileCount = summary->largeFileCount;
        input.screenshotCount = summary->screenshotCount;
        for (const auto& [kind, category] : summary->categories)
            input.categoryCounts[kind] = category.count;
    }
    input.connectionMessage = model.folders()->connectionMessage();
    for (const FolderGrant& grant : model.folders()->roots())
        input.folders.push_back({grant.path, grant.available});
    input.activeScanRootPath = model.folders()->activeScanRootPath();
    for (const SavedSearch& search : model.projects()->savedSearches())
        input.savedSearches.push_back({search.id, search.name, search.query});
    return input;
}

void SidebarModel::update() {
    const SidebarInput current = input();
    std::vector<SidebarRow> next = footer_ ? sidebarFooterRows(current) : sidebarRows(current);
    // Holds a single path: with /a shown and /a, /b and /c in the new list, /c replaces /b and one
    // signal is sent.
    QString added;
    if (foldersKnown_) {
        const std::vector<SidebarRow>& shown = rows();
        for (std::size_t index = 0; index < next.size(); ++index) {
            if (next[index].kind != SidebarRow::Kind::folder)
                continue;
            const bool known = std::any_of(shown.begin(), shown.end(), [&](const SidebarRow& row) {
                return row.key == next[index].key;
            });
            if (!known)
                added = next[index].path;
        }
    }
    // The search for new folders needs the old rows, and `next` is moved away here, so this step
    // has to follow it. The signal comes last, so that a receiver calling folderRow() finds the
    // new row.
    setRows(std::move(next));
    if (!added.isEmpty())
        emit folderAdded(added);
}

// Walks from the toggle over the entries directly behind it and stops at the first row of another
// kind, such as a saved search. With no folders and no connection message the toggle is row 18:
// closed, the result is 18; open, with its seven entries, it is 25.
int SidebarModel::lastMoreRow() const {
    const std::vector<SidebarRow>& all = rows();
    const auto toggle = std::find_if(all.begin(), all.end(), [](const SidebarRow& row) {
        return row.kind == SidebarRow::Kind::moreToggle;
    });
    if (toggle == all.end())
        return -1;
    auto last = toggle;
    while (std::next(last) != all.end() && std::next(last)->kind == SidebarRow::Kind::entry)
        ++last;
    return static_cast<int>(last - all.begin());
}

// Paths are compared as exact text, so `path` must be spelled as the model's folder list spells
// it.
int SidebarModel::folderRow(const QString& path) const {
    const std::vector<SidebarRow>& all = rows();
    const auto found = std::find_if(all.begin(), all.end(), [&](const SidebarRow& row) {
        return row.kind == SidebarRow::Kind::folder && row.path == path;
    });
    return found == all.end() ? -1 : static_cast<int>(found - all.begin());
}

void SidebarModel::activate(int index) {
    if (index < 0 || index >= rowCount())
        return;
    // A copy: the writes below update the rows while the action runs.
    const SidebarRow row = rows()[static_cast<std::size_t>(index)];
    // Handled before the model check, so the More group opens and closes without a model too.
    if (row.action == SidebarRow::Action::toggleMore) {
        setAdvancedExpanded(!advancedExpanded_);
        return;
    }
    if (!model_)
        return;
    AppModel& model = *model_;
    // The section the row shows is chosen here: the keyboard stays in the sidebar.
    const QScopedValueRollback choosing(choosing_, true);
    // `choosing_` returns to its former value on leaving the function, so choosing() covers only
    // what happens while the action runs, not changes that arrive later through the event loop.
    switch (row.action) {
    case SidebarRow::Action::none:
    case SidebarRow::Action::toggleMore:
        break;
    case SidebarRow::Action::show:
        Navigation::enter(model, row.section);
        break;
    case SidebarRow::Action::library:
        Navigation::showLibrary(model, row.fileKind, row.preset);
        break;
    case SidebarRow::Action::cleanUp:
        // Sent before the section changes, so a directly connected receiver has dropped its filter
        // by the time the page is shown.
        emit cleanUpChosen();
        Navigation::show(model, AppSection::storage);
        break;
    case SidebarRow::Action::vault:
        Navigation::enter(model, AppSection::vault);
        break;
    case SidebarRow::Action::folder:
        Navigation::showFolder(model, row.path.toStdString());
        break;
    case SidebarRow::Action::savedSearch:
        Navigation::showSavedSearch(model, row.query);
        break;
    }
}

void SidebarModel::connectFolder() {
    if (model_)
        model_->folders()->presentFolderPicker(std::nullopt, false);
}

} // namespace tamrel

#include "moc_SidebarModel.cpp"
