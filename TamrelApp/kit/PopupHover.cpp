#include "kit/PopupHover.h"

#include <QGuiApplication>
#include <QInputEvent>
#include <QStyleHints>

namespace tamrel {

PopupHover::PopupHover(QObject* parent) : QObject(parent) {
    // Every window's input passes here first, a popup's own window (the tray's) included.
    QCoreApplication::instance()->installEventFilter(this);
    connect(QGuiApplication::styleHints(), &QStyleHints::useHoverEffectsChanged, this,
            &PopupHover::leadsChanged);
}

PopupHover::~PopupHover() {
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool PopupHover::leads() const {
    return moved_ && QGuiApplication::styleHints()->useHoverEffects();
}

bool PopupHover::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseMove: {
        // Qt Quick passes one move on to each item it reaches: the position tells them apart
        // from a new move, and a move that leaves the pointer where it was moves nothing.
        const QPointF position = static_cast<QMouseEvent*>(event)->globalPosition();
        if (!knowsPosition_ || position != position_)
            setMoved(true);
        knowsPosition_ = true;
        position_ = position;
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        knowsPosition_ = true;
        position_ = static_cast<QMouseEvent*>(event)->globalPosition();
        setMoved(false);
        break;
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
        setMoved(false);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void PopupHover::setMoved(bool moved) {
    if (moved_ == moved)
        return;
    const bool before = leads();
    moved_ = moved;
    if (leads() != before)
        emit leadsChanged();
}

} // namespace tamrel
