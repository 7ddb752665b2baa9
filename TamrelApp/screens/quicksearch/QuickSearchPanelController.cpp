/*
 * Runs the Quick Search panel from building its window and state, through searching, to closing.
 * present() creates both objects and connects text, library and folder changes to refresh(), which
 * starts a debounced load when the search key differs. Key presses arrive through the event filter
 * before the window handles them and go through handleKey() to carryOut(). Both ways of searching
 * share `stop_`, so starting either one cancels the search before it. The commands take what they
 * need from the state, close the panel and then call the matching action.
 */
#include "screens/quicksearch/QuickSearchPanelController.h"

#include "integration/WindowCompositing.h"
#include "model/AppModel.h"
#include "model/AvailableFolders.h"
#include "screens/quicksearch/QuickSearchKeyAction.h"
#include "screens/quicksearch/QuickSearchPlacement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

namespace tamrel {

namespace {

const QUrl kPanelUrl(QStringLiteral("qrc:/Tamrel/screens/quicksearch/QuickSearchPanel.qml"));

// The parameters are values because the coroutine's frame must own them while it is suspended; the
// callers hold `text` just as a reference. A model that is already gone answers with no matches.
QCoro::Task<std::vector<LibraryRecord>> askModel(QPointer<AppModel> model, QString text,
                                                 std::stop_token stop) {
    if (!model)
        co_return std::vector<LibraryRecord>{};
    auto asking = model->quickSearch(text, QuickSearchPanelController::kMatchLimit, stop);
    co_return co_await asking;
}

ScreenArea areaOf(const QScreen* screen) {
    return {screen->geometry(), screen->availableGeometry()};
}

} // namespace

QuickSearchPanelController::QuickSearchPanelController(QQmlEngine& engine, AppModel& model,
                                                       std::shared_ptr<Clock> clock,
                                                       Actions actions, QObject* parent)
    : QObject(parent), engine_(engine), model_(&model), clock_(std::move(clock)),
      actions_(std::move(actions)) {
    // Signal to signal: bindings on `hasRoots` and `unavailable` listen to this object, so the
    // folders' changes have to be sent on from here.
    connect(model.folders(), &AppFolders::rootsChanged, this,
            &QuickSearchPanelController::hasRootsChanged);
    connect(model.folders(), &AppFolders::libraryUnavailableChanged, this,
            &QuickSearchPanelController::unavailableChanged);
}

bool QuickSearchPanelController::hasRoots() const {
    return model_ && !model_->folders()->roots().empty();
}

bool QuickSearchPanelController::unavailable() const {
    return model_ && model_->folders()->libraryUnavailable();
}

QuickSearchPanelController::~QuickSearchPanelController() {
    // dismiss() clears `panel_` and merely schedules the deletion, so the window is remembered
    // first. As a QPointer it reads null once the window is gone, which makes the delete harmless.
    const QPointer<QQuickWindow> window = panel_;
    dismiss();
    delete window; // no event loop may be left to delete it later
}

void QuickSearchPanelController::present() {
    if (panel_ && panel_->isVisible()) {
        dismiss();
        return;
    }
    dismiss(); // a hidden leftover of an earlier showing
    // Has no parent until the window exists, so the failure path below must delete it by hand.
    auto* state = new QuickSearchState(clock_);
    QQmlComponent component(&engine_, kPanelUrl);
    // Without a compositing manager the transparent corners would be drawn black: square ones.
    const bool composited =
        actions_.windowsComposited ? actions_.windowsComposited() : windowsAreComposited();
    // Initial properties are set before creation completes, so the panel's first bindings already
    // find the controller and the state.
    QObject* created = component.createWithInitialProperties(
        {{QStringLiteral("controller"), QVariant::fromValue(this)},
         {QStringLiteral("state"), QVariant::fromValue(state)},
         {QStringLiteral("roundedCorners"), composited}});
    auto* window = qobject_cast<QQuickWindow*>(created);
    if (!window) {
        qWarning("Quick Search could not be shown: %s", qPrintable(component.errorString()));
        // Covers a root object that is not a window as well as a failed creation, where deleting
        // null does nothing. It goes before `state`, which its bindings may still read.
        delete created;
        delete state;
        return;
    }
    state->setParent(window); // goes with the window, after the views that read it
    // Keeps the QML garbage collector away from the window; dismiss() and the destructor decide
    // when it goes.
    QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
    panel_ = window;
    state_ = state;
    wasActive_ = false;

    window->installEventFilter(this);
    connect(window, &QWindow::activeChanged, this, &QuickSearchPanelController::activeChanged);
    connect(state, &QuickSearchState::queryChanged, this, &QuickSearchPanelController::refresh);
    if (model_) {
        // `state` is the context object, so these connections end with it. One that fires between
        // dismiss() and the deferred deletion is harmless: refresh() then finds no `state_`, or
        // works on that of a newer showing.
        connect(model_, &AppModel::filesRevisionChanged, state, [this] { refresh(); });
        connect(model_->folders(), &AppFolders::rootsChanged, state, [this] { refresh(); });
    }
    place();
    window->show();
    window->raise();
    window->requestActivate();
    // dismiss() cleared `key_`, so this first call starts a load even for the empty text.
    refresh();
}

void QuickSearchPanelController::dismiss() {
    if (dismissing_)
        return;
    dismissing_ = true;
    // Invalidating comes before the stop request: it raises the state's generation, so a load that
    // resumes during the request already finds itself stale and publishes nothing.
    if (state_)
        state_->invalidate();
    if (stop_)
        stop_->request_stop();
    stop_.reset();
    // The next showing may begin with the same text, revision and folders; with the old key kept,
    // refresh() would take its search as already done.
    key_.reset();
    if (panel_) {
        QQuickWindow* window = panel_;
        // Filter and connections go before hide(), so the loss of focus that hiding causes does
        // not come back through activeChanged().
        window->removeEventFilter(this);
        disconnect(window, nullptr, this, nullptr);
        if (state_)
            disconnect(state_, nullptr, this, nullptr);
        window->hide();
        window->deleteLater(); // the panel may be inside one of its own events
    }
    panel_ = nullptr;
    state_ = nullptr;
    wasActive_ = false;
    dismissing_ = false;
}

void QuickSearchPanelController::place() {
    std::vector<ScreenArea> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.push_back(areaOf(screen));
    std::optional<ScreenArea> primary;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        primary = areaOf(screen);
    // On a free area of 1920 by 1080 at (0, 0), x is (1920 - 660) / 2 = 630, and 18 % of the
    // height, 194, is cut to 150: the panel opens at (630, 150).
    const auto origin =
        quickSearchPanelOrigin(QCursor::pos(), screens, primary, QSize(kWidth, kHeight));
    if (origin)
        panel_->setPosition(*origin);
}

void QuickSearchPanelController::activeChanged() {
    if (!panel_)
        return;
    if (panel_->isActive()) {
        wasActive_ = true;
        return;
    }
    // A click elsewhere, another application, a file opening in one: the panel closes, but only
    // once it has had the focus, so a window manager slow to hand it over does not close it.
    if (wasActive_)
        dismiss();
}

void QuickSearchPanelController::refresh() {
    if (!state_ || !model_)
        return;
    auto key = QuickSearchRefreshKey::make(state_->query(), model_->filesRevision(),
                                           model_->folders()->roots());
    // Signals that leave text, revision and folders as they were stop here, so they do not cancel
    // a running search, including one that searchAtOnceThen() started.
    if (key_ && *key_ == key)
        return;
    key_ = std::move(key);
    if (stop_)
        stop_->request_stop();
    // A stop source cannot be rearmed once stopped, so each load gets its own.
    stop_ = std::make_shared<std::stop_source>();
    state_->load(
        true,
        [model = model_](const QString& text, std::stop_token stop) {
            return askModel(model, text, stop);
        },
        stop_->get_token());
}

bool QuickSearchPanelController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == panel_ && event->type() == QEvent::KeyPress)
        return handleKey(static_cast<const QKeyEvent&>(*event));
    return QObject::eventFilter(watched, event);
}

bool QuickSearchPanelController::handleKey(const QKeyEvent& event) {
    if (!state_)
        return false;
    // Tab reaches the panel's buttons: Return and Space there press the button, not the file.
    const QQuickItem* focused = panel_ ? panel_->activeFocusItem() : nullptr;
    // An open menu (a match's file menu) takes every key: the arrows, Return and Escape are its.
    if (inPopup(focused))
        return false;
    if (focused && focused->inherits("QQuickAbstractButton") &&
        (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter))
        return false;
    // A Return typed before the typing pause ended acts on the text as typed: its search runs at
    // once, and the key is carried out on that answer.
    if (state_->isSearching() && actsOnAMatch(event.key(), event.modifiers())) {
        searchAtOnceThen(event.key(), event.modifiers());
        // Consumed at once, although it is not yet known whether the search will find a match to
        // act on.
        return true;
    }
    return carryOut(event.key(), event.modifiers());
}

// Climbs the visual parents up to the window's root. Without a focused item the loop does not run
// and the answer is false.
bool QuickSearchPanelController::inPopup(const QQuickItem* item) {
    // Popups are drawn in their window's overlay, above its content.
    for (; item; item = item->parentItem())
        if (item->inherits("QQuickOverlay"))
            return true;
    return false;
}

bool QuickSearchPanelController::actsOnAMatch(int key, Qt::KeyboardModifiers modifiers) {
    // Passes true for the selection because the running search has yet to decide it; with false,
    // Return would map to `nothing` and not wait.
    switch (quickSearchKeyAction(key, modifiers, true)) {
    case QuickSearchKeyAction::open:
    case QuickSearchKeyAction::reveal:
    case QuickSearchKeyAction::showInLibrary:
        return true;
    default:
        return false;
    }
}

QCoro::Task<> QuickSearchPanelController::searchAtOnceThen(int key,
                                                           Qt::KeyboardModifiers modifiers) {
    // Controller and state can both be destroyed while the search is awaited, so they are reached
    // through guarded pointers afterwards.
    const QPointer<QuickSearchPanelController> self(this);
    const QPointer<QuickSearchState> state = state_;
    if (stop_)
        stop_->request_stop();
    stop_ = std::make_shared<std::stop_source>();
    // Kept apart from `stop_`, which may belong to a later search by the time this one resumes.
    // With Return pressed twice during a search, the second press stops the first token, and the
    // file is opened once.
    const std::stop_token stop = stop_->get_token();
    auto loading = state->load(
        false,
        [model = model_](const QString& text, std::stop_token token) {
            return askModel(model, text, token);
        },
        stop);
    co_await loading;
    // A key typed meanwhile, the panel closing or the library changing started another search.
    if (!self || !state || self->state_ != state || stop.stop_requested())
        co_return;
    // After an empty or failed search there is no selected file, and carryOut() lets the key do
    // nothing.
    self->carryOut(key, modifiers);
}

bool QuickSearchPanelController::carryOut(int key, Qt::KeyboardModifiers modifiers) {
    // Needs a live `state_`, which both callers check. The record is a copy because the commands
    // close the panel, and that clears the match list it came from.
    const std::optional<LibraryRecord> selected = state_->selectedFile();
    switch (quickSearchKeyAction(key, modifiers, selected.has_value())) {
    case QuickSearchKeyAction::passThrough:
        return false;
    case QuickSearchKeyAction::nothing:
        return true;
    case QuickSearchKeyAction::open:
        open(*selected);
        return true;
    case QuickSearchKeyAction::reveal:
        reveal(*selected);
        return true;
    case QuickSearchKeyAction::showInLibrary:
        showInLibrary(selected);
        return true;
    case QuickSearchKeyAction::dismiss:
        dismiss();
        return true;
    case QuickSearchKeyAction::selectNext:
        state_->moveSelection(1);
        return true;
    case QuickSearchKeyAction::selectPrevious:
        state_->moveSelection(-1);
        return true;
    }
    return false;
}

// Looks among the matches shown now, so a path from a row that a newer answer has removed finds
// nothing and the view's request is dropped.
std::optional<LibraryRecord> QuickSearchPanelController::matchAt(const QString& path) const {
    if (!state_)
        return std::nullopt;
    const std::string wanted = path.toStdString();
    for (const auto& record : state_->matchList())
        if (record.path == wanted)
            return record;
    return std::nullopt;
}

bool QuickSearchPanelController::isAuthorized(const LibraryRecord& record) const {
    // Asked when the command runs, because a folder can change while matches found earlier are
    // still shown. On a refusal the command returns before dismiss(), so the panel stays open.
    return model_ && isUnderAvailableFolder(record, model_->folders()->roots());
}

void QuickSearchPanelController::open(const LibraryRecord& record) {
    if (!isAuthorized(record))
        return;
    const QString path = QString::fromStdString(record.path);
    // Closing first means that a focus change caused by the action finds no panel left to close.
    // An unset action is skipped, as calling an empty std::function throws.
    dismiss();
    if (actions_.open)
        actions_.open(path);
}

void QuickSearchPanelController::reveal(const LibraryRecord& record) {
    if (!isAuthorized(record))
        return;
    const QString path = QString::fromStdString(record.path);
    dismiss();
    if (actions_.reveal)
        actions_.reveal(path);
}

void QuickSearchPanelController::showInLibrary(const std::optional<LibraryRecord>& record) {
    if (!state_ || (record && !isAuthorized(*record)))
        return;
    // Read before dismiss(), which clears `state_`. A missing record is allowed and skips the
    // folder check: the action then gets just the text.
    const QString text = state_->query();
    dismiss();
    if (actions_.showInLibrary)
        actions_.showInLibrary(record, text);
}

void QuickSearchPanelController::openMatch(const QString& path) {
    if (const auto record = matchAt(path))
        open(*record);
}

void QuickSearchPanelController::showAllResults() {
    showInLibrary(std::nullopt);
}

void QuickSearchPanelController::showMatchInLibrary(const QString& path) {
    // The record is this call's own copy, so the reference passed on stays valid while the panel
    // closes.
    if (const auto record = matchAt(path))
        showInLibrary(record);
}

} // namespace tamrel

#include "moc_QuickSearchPanelController.cpp"
