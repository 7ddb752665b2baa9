/*
 * Connects the Settings page to the model's settings, folders and saved searches. Getters read the
 * model each time and give neutral values without one, and changes in the model are passed on as
 * this controller's own signals. Choices are stored at once, but edits to the skipped files wait
 * in pendingExclusions_ until commitExclusions takes them, be it after a pause in typing, on
 * request, before a rescan or on destruction. The hot key and the tray watch belong to the QML
 * engine rather than the model, and are looked up once, when the model is first set.
 */
#include "screens/settings/SettingsController.h"

#include "integration/GlobalHotKey.h"
#include "integration/QuickSearchShortcut.h"
#include "integration/TrayWatch.h"
#include "model/AppModel.h"
#include "screens/settings/SettingsRules.h"

#include <QQmlEngine>
#include <QVariantMap>
#include <map>

namespace tamrel {

namespace {

// The order must match appearanceLabels, since the page knows a choice only by its index: 2 is
// shown as "Dark" and stored as "dark".
const QStringList& settingsAppearanceValues() {
    static const QStringList values{QStringLiteral("system"), QStringLiteral("light"),
                                    QStringLiteral("dark")};
    return values;
}

// Keeps the order of kChoices, as shortcutLabels does, so one index means the same choice in both
// lists and in chooseShortcut.
QStringList settingsShortcutValues() {
    QStringList values;
    for (const auto& choice : GlobalHotKey::kChoices)
        values << QString::fromLatin1(choice.value);
    return values;
}

} // namespace

// Rows are identified by key and not by id, because several saved searches may share an id. The
// page still gets the plain id.
SavedSearchRows::SavedSearchRows(QObject* parent)
    : RowListModel(
          RowTable<SavedSearchRow>{
              .roles = {{IdRole, "searchId", [](const SavedSearchRow& row) { return row.id; }},
                        {NameRole, "name", [](const SavedSearchRow& row) { return row.name; }},
                        {QueryRole, "query", [](const SavedSearchRow& row) { return row.query; }}},
              .displayRole = NameRole,
              .identity = [](const SavedSearchRow& row) { return row.key; },
          },
          parent) {}

SettingsController::SettingsController(QObject* parent) : ScreenController(parent) {}

// Leaving the page in the middle of a pause in typing keeps what was typed.
SettingsController::~SettingsController() {
    // Called from the destructor's body, while the pending text and the timer still exist.
    commitExclusions();
}

void SettingsController::modelSet(AppModel* model) {
    // Looked up here and not in the constructor, because qmlEngine() has no answer until QML has
    // taken the object into a context.
    if (!shortcutLooked_)
        findShortcut();
    if (model) {
        AppSettings* settings = model->settings();
        // The properties behind these four settings share one notifier, so a change to one makes
        // the page read them all again.
        for (auto signal :
             {&AppSettings::themeChoiceChanged, &AppSettings::appearanceChanged,
              &AppSettings::shortcutChoiceChanged, &AppSettings::developerModeChanged})
            follow(settings, signal, this, &SettingsController::settingsChanged);
        follow(settings, &AppSettings::exclusionsChanged, this,
               &SettingsController::exclusionsChanged);
        follow(foldersOf(model), &AppFolders::isIndexingChanged, this,
               &SettingsController::indexingChanged);
        // Pausing is announced like indexing because statusLine is built from both states.
        follow(foldersOf(model), &AppFolders::isPausedChanged, this,
               &SettingsController::indexingChanged);
        follow(model, &AppModel::statusMessageChanged, this,
               &SettingsController::statusMessageChanged);
        follow(foldersOf(model), &AppFolders::rootsChanged, this,
               &SettingsController::hasRootsChanged);
        follow(model->projects(), &AppProjects::savedSearchesChanged, this,
               &SettingsController::readSearches);
    }
    // Every property above reads through model_, so all are announced whenever the model is set,
    // including when it is set to null.
    emit settingsChanged();
    emit exclusionsChanged();
    emit indexingChanged();
    emit statusMessageChanged();
    emit hasRootsChanged();
    readSearches();
}

void SettingsController::findShortcut() {
    // Set before the engine is checked, so the lookup is tried once even if it finds no engine.
    shortcutLooked_ = true;
    const QQmlEngine* engine = qmlEngine(this);
    if (!engine)
        return;
    setShortcut(QuickSearchShortcut::of(*engine));
    trayWatch_ = TrayWatch::of(*engine);
    if (trayWatch_)
        connect(trayWatch_, &TrayWatch::presentChanged, this,
                &SettingsController::quickSearchNoteChanged);
    emit quickSearchNoteChanged();
}

void SettingsController::setShortcut(QuickSearchShortcut* shortcut) {
    // Marks the lookup as done, so a hot key handed in before the first model is not replaced by
    // the engine's.
    shortcutLooked_ = true;
    if (shortcut_ == shortcut)
        return;
    // Cuts whatever this controller listens to on the old hot key, and leaves its other listeners
    // alone.
    if (shortcut_)
        disconnect(shortcut_, nullptr, this, nullptr);
    shortcut_ = shortcut;
    if (shortcut_)
        connect(shortcut_, &QuickSearchShortcut::problemChanged, this,
                &SettingsController::shortcutProblemChanged);
    // Also sent when the hot key becomes null, since the problem text then turns empty.
    emit shortcutProblemChanged();
}

QVariantList SettingsController::themeCards() const {
    QVariantList cards;
    for (const ThemeCardText& card : kThemeCards) {
        QVariantMap entry;
        entry[QStringLiteral("raw")] = QString::fromLatin1(card.raw);
        entry[QStringLiteral("name")] = QString::fromUtf8(card.name);
        entry[QStringLiteral("description")] = QString::fromUtf8(card.description);
        cards << entry;
    }
    return cards;
}

QString SettingsController::themeChoice() const {
    return model_ ? model_->settings()->themeChoice() : QString();
}

QStringList SettingsController::appearanceLabels() const {
    return {QStringLiteral("System"), QStringLiteral("Light"), QStringLiteral("Dark")};
}

int SettingsController::appearanceIndex() const {
    // -1 stands for no selection, both without a model and for a stored value that is not among
    // the choices.
    if (!model_)
        return -1;
    return choicePosition(settingsAppearanceValues(), model_->settings()->appearance())
        .value_or(-1);
}

bool SettingsController::appearanceEnabled() const {
    // The midnight theme is the one that switches the appearance choice off. Without a model the
    // theme is empty, so the choice stays enabled.
    return themeChoice() != QLatin1String("midnight");
}

QStringList SettingsController::shortcutLabels() const {
    QStringList labels;
    for (const auto& choice : GlobalHotKey::kChoices)
        labels << QString::fromUtf8(choice.label);
    return labels;
}

int SettingsController::shortcutIndex() const {
    if (!model_)
        return -1;
    return choicePosition(settingsShortcutValues(), model_->settings()->shortcutChoice())
        .value_or(-1);
}

QString SettingsController::shortcutProblem() const {
    return shortcut_ ? shortcut_->problem() : QString();
}

QString SettingsController::quickSearchNote() const {
    // A missing tray watch counts as no tray.
    return QString::fromUtf8(trayWatch_ && trayWatch_->isPresent()
                                 ? settingsTexts::kQuickSearchNote
                                 : settingsTexts::kQuickSearchNoteWithoutTray);
}

bool SettingsController::developerMode() const {
    return model_ && model_->settings()->developerMode();
}

QString SettingsController::exclusions() const {
    return model_ ? model_->settings()->exclusions() : QString();
}

bool SettingsController::indexing() const {
    return model_ && model_->folders()->isIndexing();
}

QString SettingsController::statusLine() const {
    return libraryUpdatesStatus(indexing(), model_ && model_->folders()->isPaused());
}

QString SettingsController::statusMessage() const {
    return model_ ? model_->statusMessage() : QString();
}

bool SettingsController::hasRoots() const {
    return model_ && !model_->folders()->roots().empty();
}

int SettingsController::savedSearchCount() const {
    return model_ ? static_cast<int>(model_->projects()->savedSearches().size()) : 0;
}

bool SettingsController::hasMoreSearches() const {
    return savedSearchCount() > savedSearchLimit_;
}

QString SettingsController::searchesShowingText() const {
    return showingCountText(savedSearchLimit_, savedSearchCount(), QStringLiteral("searches"));
}

void SettingsController::chooseTheme(const QString& raw) {
    // The raw value is passed on unchecked, unlike the choices made by index below.
    if (model_)
        model_->settings()->setThemeChoice(raw);
}

void SettingsController::chooseAppearance(int index) {
    if (model_ && index >= 0 && index < settingsAppearanceValues().size())
        model_->settings()->setAppearance(settingsAppearanceValues().at(index));
}

// The shell follows the stored choice and registers the hot key again at once.
void SettingsController::chooseShortcut(int index) {
    if (model_ && index >= 0 && index < static_cast<int>(GlobalHotKey::kChoices.size()))
        model_->settings()->setShortcutChoice(
            QString::fromLatin1(GlobalHotKey::kChoices[static_cast<std::size_t>(index)].value));
}

void SettingsController::setDeveloperMode(bool on) {
    if (model_)
        model_->settings()->setDeveloperMode(on);
}

// Each keystroke replaces the pending text, so only the latest is committed. The timer is created
// with the first edit, and a page where nothing is typed never has one.
void SettingsController::editExclusions(const QString& text) {
    pendingExclusions_ = text;
    if (!exclusionsPause_)
        exclusionsPause_ = std::make_unique<Debounce>(services().clock, kExclusionsPause);
    exclusionsPause_->schedule([this] { commitExclusions(); });
}

void SettingsController::commitExclusions() {
    // A commit made early, such as on losing the focus, must not be followed by the delayed one.
    if (exclusionsPause_)
        exclusionsPause_->cancel();
    // Taking the text empties the pending slot, so a repeated commit finds nothing to do. If
    // losing the focus has stored "*.tmp", the commit inside applyAndRescan returns at the next
    // check. An empty string is still an edit, so clearing the editor gets stored, while nullopt
    // means nothing was typed.
    const auto text = std::exchange(pendingExclusions_, std::nullopt);
    if (!text || !model_ || *text == model_->settings()->exclusions())
        return;
    model_->settings()->setExclusions(*text);
}

// Both buttons are disabled while no folder is connected; a press that still arrives does nothing.
void SettingsController::rescanOrPause() {
    if (!model_ || model_->folders()->roots().empty())
        return;
    if (model_->folders()->isIndexing())
        model_->folders()->pauseIndexing();
    else
        model_->folders()->rescan();
}

void SettingsController::applyAndRescan() {
    // Comes before the rescan so that the scan runs with the new exclusions. The text is stored
    // even if no rescan follows, because no folder is connected or a scan is already running.
    commitExclusions();
    if (model_ && !model_->folders()->roots().empty() && !model_->folders()->isIndexing())
        model_->folders()->rescan();
}

void SettingsController::loadMoreSearches() {
    savedSearchLimit_ += kSearchPage;
    readSearches();
}

void SettingsController::removeSearch(int row) {
    if (!model_ || row < 0)
        return;
    const auto& searches = model_->projects()->savedSearches();
    // Only rows the page can show are accepted: with 120 searches and a limit of 50, row 49 is
    // removed and row 50 is ignored.
    if (row >= static_cast<int>(searches.size()) || row >= savedSearchLimit_)
        return;
    // Copied because removeSearch changes the list that searches refers to.
    const SavedSearch chosen = searches[static_cast<std::size_t>(row)];
    model_->projects()->removeSearch(chosen);
}

// Copies the first savedSearchLimit_ searches into rows, in the model's order, which lets
// removeSearch use a row as an index into the model's list.
void SettingsController::readSearches() {
    std::vector<SavedSearchRow> rows;
    if (model_) {
        const auto& searches = model_->projects()->savedSearches();
        const auto shown = static_cast<std::size_t>(
            shownRows(static_cast<std::int64_t>(searches.size()), savedSearchLimit_));
        std::map<std::string, int> seen;
        for (std::size_t at = 0; at < shown; ++at) {
            const SavedSearch& search = searches[at];
            // Counts earlier rows with the same id to make the key unique: two searches with id
            // "a" become "a#0" and "a#1". Counting starts at the top, so loading more rows leaves
            // the existing keys as they were.
            const int occurrence = seen[search.id]++;
            const QString id = QString::fromStdString(search.id);
            rows.push_back({id + QLatin1Char('#') + QString::number(occurrence), id,
                            QString::fromStdString(search.name),
                            QString::fromStdString(search.query)});
        }
    }
    savedSearches_.update(std::move(rows));
    // Sent for a new limit as well as for new searches, since the count texts and hasMoreSearches
    // depend on both.
    emit searchesChanged();
}

} // namespace tamrel

#include "moc_SettingsController.cpp"
