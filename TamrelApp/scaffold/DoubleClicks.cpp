/*
 * Filters the mouse events of all windows to pair a left press with the one before it. A first
 * press passes through, and its handler may leave an offer here. A second press close enough in
 * time and place is swallowed and runs that offer, and what follows is swallowed up to the
 * release. A counter of section changes, compared with its value at the first press, tells whether
 * the click changed the page.
 */
#include "scaffold/DoubleClicks.h"

#include "model/AppModel.h"
#include "scaffold/AppContext.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QQmlEngine>
#include <QStyleHints>
#include <QWindow>
#include <utility>

namespace tamrel {

DoubleClicks::DoubleClicks(AppModel* model, QObject* parent) : QObject(parent), model_(model) {
    if (model)
        connect(model, &AppModel::sectionChanged, this, &DoubleClicks::notePageChange);
    // The application's filter sees a press before any window hands it to an item.
    qApp->installEventFilter(this);
}

DoubleClicks::~DoubleClicks() {
    qApp->removeEventFilter(this);
}

void DoubleClicks::offerOpen(const QString& path) {
    clearOffer();
    offeredPath_ = path;
}

void DoubleClicks::offer(const QJSValue& action) {
    clearOffer();
    offered_ = action;
}

void DoubleClicks::clearOffer() {
    offeredPath_.clear();
    offered_ = QJSValue();
}

void DoubleClicks::runOffer() {
    // The offer is taken out before it runs, so it runs once and an offer made meanwhile survives.
    // With neither set, as after a mere page change, nothing runs.
    const QString path = std::exchange(offeredPath_, QString());
    QJSValue action = std::exchange(offered_, QJSValue());
    if (!path.isEmpty())
        opener_.open(path);
    else if (action.isCallable())
        action.call();
}

bool DoubleClicks::isRestOfDoubleClick(const QMouseEvent& press) const {
    // Without an offer or a page change the second press goes on to the items as usual.
    if (!pressed_ || (!hasOffer() && pageChanges_ == pageChangesAtPress_))
        return false;
    const QStyleHints* hints = QGuiApplication::styleHints();
    const QPointF moved = press.scenePosition() - pressPosition_;
    // With an interval of 400 ms, a press 399 ms later still counts and one at 400 ms does not.
    return press.timestamp() - pressTime_ < ulong(hints->mouseDoubleClickInterval()) &&
           moved.manhattanLength() <= hints->mouseDoubleClickDistance();
}

bool DoubleClicks::eventFilter(QObject* watched, QEvent* event) {
    // Each window's own events only; the items it delivers them to come after.
    if (!watched->isWindowType())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto& press = static_cast<const QMouseEvent&>(*event);
        if (press.button() == Qt::LeftButton && isRestOfDoubleClick(press)) {
            // A quick third press thus starts a new click instead of continuing this pair.
            pressed_ = false;
            dropping_ = true;
            runOffer();
            return true;
        }
        dropping_ = false;
        clearOffer();
        // Another button ends the double-click, as it does for the desktop.
        pressed_ = press.button() == Qt::LeftButton;
        pressTime_ = press.timestamp();
        pressPosition_ = press.scenePosition();
        pageChangesAtPress_ = pageChanges_;
        return false;
    }
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return dropping_;
    case QEvent::MouseButtonRelease:
        if (!dropping_)
            return false;
        dropping_ = false;
        return true;
    default:
        return false;
    }
}

DoubleClicks* DoubleClicks::create(QQmlEngine* engine, QJSEngine*) {
    return new DoubleClicks(AppContext::modelOf(*engine));
}

} // namespace tamrel

#include "moc_DoubleClicks.cpp"
