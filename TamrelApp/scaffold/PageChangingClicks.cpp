/*
 * Spots the second half of a double-click whose first press already changed the section, working
 * on the mouse events windows receive before their items do. Each section change bumps a counter,
 * and a left press that passes through records its time, its position and that counter. The next
 * left press is compared with that record; on a match it is swallowed, the offered action runs,
 * and moves are dropped until the release.
 */
#include "scaffold/PageChangingClicks.h"

#include "model/AppModel.h"
#include "scaffold/AppContext.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QQmlEngine>
#include <QStyleHints>
#include <QWindow>

namespace tamrel {

PageChangingClicks::PageChangingClicks(AppModel* model, QObject* parent)
    : QObject(parent), model_(model) {
    if (model)
        connect(model, &AppModel::sectionChanged, this, &PageChangingClicks::notePageChange);
    // The application's filter sees a press before any window hands it to an item.
    qApp->installEventFilter(this);
}

PageChangingClicks::~PageChangingClicks() {
    qApp->removeEventFilter(this);
}

void PageChangingClicks::offerDoubleClick(const QJSValue& action) {
    offered_ = action;
}

bool PageChangingClicks::isRestOfDoubleClick(const QMouseEvent& press) const {
    // With the counter at 4 on the first press and 5 now, the page changed in between; still at 4,
    // this is an ordinary double-click and passes through.
    if (!pressed_ || pageChanges_ == pageChangesAtPress_)
        return false;
    const QStyleHints* hints = QGuiApplication::styleHints();
    const QPointF moved = press.scenePosition() - pressPosition_;
    return press.timestamp() - pressTime_ < ulong(hints->mouseDoubleClickInterval()) &&
           moved.manhattanLength() <= hints->mouseDoubleClickDistance();
}

bool PageChangingClicks::eventFilter(QObject* watched, QEvent* event) {
    // Each window's own events only; the items it delivers them to come after.
    if (!watched->isWindowType())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto& press = static_cast<const QMouseEvent&>(*event);
        if (press.button() != Qt::LeftButton)
            return false;
        if (isRestOfDoubleClick(press)) {
            // Forgetting the first press makes a quick third press count as a new first one.
            pressed_ = false;
            dropping_ = true;
            QJSValue action = std::exchange(offered_, QJSValue());
            if (action.isCallable())
                action.call();
            return true;
        }
        dropping_ = false;
        // Cleared before the item sees this press, so an offer the item makes in response survives
        // until the next one.
        offered_ = QJSValue();
        pressed_ = true;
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

PageChangingClicks* PageChangingClicks::create(QQmlEngine* engine, QJSEngine*) {
    return new PageChangingClicks(AppContext::modelOf(*engine));
}

} // namespace tamrel

#include "moc_PageChangingClicks.cpp"
