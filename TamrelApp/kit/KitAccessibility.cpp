#include "kit/KitAccessibility.h"

#include "kit/QtAccessibilityGaps.h"

#include <QAccessible>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>
#include <vector>

namespace tamrel {

namespace {

// A control's class sets its role as accessibility starts, over the role its QML asked for: an
// `accessibleRole` property on the item says the role to keep.
QAccessible::Role kitRole(const QQuickItem& item, QAccessible::Role given) {
    const QVariant wanted = item.property("accessibleRole");
    if (wanted.metaType().id() == QMetaType::Int && wanted.toInt() > 0)
        return static_cast<QAccessible::Role>(wanted.toInt());
    return given;
}

// The item that frames a popup's content, which screen readers read as the popup; null when
// `popup` is not open as a popup.
QQuickItem* popupFrame(QObject* popup) {
    auto* content = popup ? popup->property("contentItem").value<QQuickItem*>() : nullptr;
    QQuickItem* frame = content ? content->parentItem() : nullptr;
    return frame && frame->inherits("QQuickPopupItem") ? frame : nullptr;
}

// The popups named through `namePopup`: every sheet, dialog and menu of the kit.
std::vector<QPointer<QObject>>& namedPopups() {
    static std::vector<QPointer<QObject>> popups;
    return popups;
}

bool isOpenModal(const QObject* popup) {
    return popup && popup->property("modal").toBool() && popup->property("visible").toBool();
}

// The frame of the modal popup open in `window`; null when none is.
QQuickItem* openModalFrame(const QQuickWindow* window) {
    if (!window)
        return nullptr;
    for (const QPointer<QObject>& popup : namedPopups())
        if (isOpenModal(popup))
            if (QQuickItem* frame = popupFrame(popup); frame && frame->window() == window)
                return frame;
    return nullptr;
}

// Whether a modal popup covers `item`: the item lies outside the window's layer of popups (a
// menu the dialog opens lies in that layer too) while the popup is open. The keys cannot reach
// it, so a screen reader does not show it either.
bool behindModal(const QQuickItem& item) {
    const QQuickItem* frame = openModalFrame(item.window());
    const QQuickItem* layer = frame ? frame->parentItem() : nullptr;
    return layer && &item != layer && !layer->isAncestorOf(&item);
}

// Whether `frame` frames a modal popup, which a screen reader announces as such.
bool framesModal(const QQuickItem& frame) {
    if (!frame.inherits("QQuickPopupItem"))
        return false;
    for (const QPointer<QObject>& popup : namedPopups())
        if (popup && popupFrame(popup) == &frame)
            return popup->property("modal").toBool();
    return false;
}

QAccessible::State kitState(const QQuickItem& target, QAccessible::State state) {
    // The item the keyboard is on in a list, which `announceCurrent` tells once.
    if (target.property("accessibleFocused").toBool())
        state.focused = true;
    if (framesModal(target))
        state.modal = true;
    else if (behindModal(target))
        state.invisible = true;
    if (!target.isEnabled()) {
        state.disabled = true;
        state.focusable = false;
    }
    const QVariant expanded = target.property("accessibleExpanded");
    if (expanded.metaType().id() == QMetaType::Bool) {
        // A disclosure that opens as it is checked says open or closed, not checked.
        state.checkable = false;
        state.checked = false;
        state.expandable = true;
        state.expanded = expanded.toBool();
        state.collapsed = !state.expanded;
    } else if (const QVariant chosen = target.property("accessibleChecked");
               chosen.metaType().id() == QMetaType::Bool) {
        state.checkable = true;
        state.checked = chosen.toBool();
    } else if (target.property("checkable").toBool()) {
        state.checkable = true;
        state.checked = target.property("checked").toBool();
    }
    return state;
}

// Qt Quick keeps a password field's name to itself as long as the field says it holds a
// password (the name of a plain text input was once its text); the field's `accessibleName`
// names it then.
QString kitText(const QQuickItem& item, QAccessible::Text kind, const QString& given) {
    if (kind == QAccessible::Name && given.isEmpty()) {
        const QVariant own = item.property("accessibleName");
        if (own.metaType().id() == QMetaType::QString)
            return own.toString();
    }
    return given;
}

// Whether `item` has a bool property `name`: a kit control leaves its `accessibleChecked` or
// `accessibleExpanded` undefined when it stands for no choice and opens nothing.
bool saysState(const QQuickItem* item, const char* name) {
    return item->property(name).metaType().id() == QMetaType::Bool;
}

// An item's bindings set its states as it is made: nothing has changed for a reader yet.
bool isMade(QQuickItem* item) {
    return QtAccessibilityGaps::isComplete(item);
}

// Whether what holds `item` shows: a page the user left stays alive, hidden, and its work may
// still end there, where no one reads it. The item itself may still be turning visible, as its
// text arrives with the alert.
bool onShownPage(const QQuickItem* item) {
    for (const QQuickItem* up = item->parentItem(); up; up = up->parentItem())
        if (!up->isVisible())
            return false;
    return true;
}

// Tells screen readers that what lies behind a modal popup in `item`'s tree stopped or started
// showing: the first element down each branch, outside the window's layer of popups.
void tellShowing(QQuickItem* item, bool showing) {
    if (!item->isVisible() || item->inherits("QQuickOverlay"))
        return;
    const bool holdsLayer = std::ranges::any_of(item->childItems(), [](const QQuickItem* child) {
        return child->inherits("QQuickOverlay");
    });
    if (!holdsLayer && QAccessible::queryAccessibleInterface(item)) {
        QAccessible::State changed;
        changed.invisible = true;
        QAccessibleStateChangeEvent event(item, changed);
        QAccessible::updateAccessibility(&event);
        QtAccessibilityGaps::sendStateChanged(item, QStringLiteral("showing"), showing);
        return;
    }
    for (QQuickItem* child : item->childItems())
        tellShowing(child, showing);
}

// Tells screen readers what changed in the text of `field` since they last heard it: what was
// typed, deleted or replaced. The first time, it only learns the text the field holds.
void tellTextChange(QQuickItem& field) {
    // The text readers last heard, kept on the field itself; never a password's.
    static constexpr const char* told = "tamrelToldText";
    const bool typedInto = !field.property("readOnly").toBool() &&
                           field.property("echoMode").toInt() == 0; // TextInput.Normal
    if (!typedInto) {
        field.setProperty(told, QVariant());
        return;
    }
    const QString now = field.property("text").toString();
    const QVariant heard = field.property(told);
    field.setProperty(told, now);
    const QString before = heard.toString();
    if (!heard.isValid() || now == before)
        return;
    qsizetype head = 0;
    while (head < before.size() && head < now.size() && before[head] == now[head])
        ++head;
    qsizetype tail = 0;
    while (tail < before.size() - head && tail < now.size() - head &&
           before[before.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    const QString removed = before.mid(head, before.size() - head - tail);
    const QString inserted = now.mid(head, now.size() - head - tail);
    const int at = static_cast<int>(head);
    if (removed.isEmpty()) {
        QAccessibleTextInsertEvent event(&field, at, inserted);
        QAccessible::updateAccessibility(&event);
    } else if (inserted.isEmpty()) {
        QAccessibleTextRemoveEvent event(&field, at, removed);
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleTextUpdateEvent event(&field, at, removed, inserted);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace

void KitAccessibility::install() {
    static const bool installed = [] {
        QtAccessibilityGaps::installItemElements({kitRole, kitState, kitText, tellTextChange});
        QtAccessibilityGaps::filterEvents(reachesReader);
        return true;
    }();
    (void)installed;
}

void KitAccessibility::expansionChanged(QQuickItem* item) {
    if (!item || !isMade(item) || !saysState(item, "accessibleExpanded"))
        return;
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(item, changed);
    QAccessible::updateAccessibility(&event);
    // The desktop's bus hears of it only from the kit (QtAccessibilityGaps).
    QtAccessibilityGaps::sendStateChanged(item, QStringLiteral("expanded"),
                                          item->property("accessibleExpanded").toBool());
    emit stateAnnounced(item);
}

void KitAccessibility::checkedChanged(QQuickItem* item) {
    if (!item || !isMade(item) ||
        !(saysState(item, "accessibleChecked") || item->property("checkable").toBool()))
        return;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(item, changed);
    QAccessible::updateAccessibility(&event);
    emit stateAnnounced(item);
}

void KitAccessibility::announceCurrent(QQuickItem* item) {
    if (!item)
        return;
    // One focus event, which the desktop's bridge passes on as the focus and the focused state.
    // The item's selected state is its own to tell as it changes: a selection event here would
    // tell it again, or tell "not selected" of a row the keyboard only moved to.
    QAccessibleEvent focus(item, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
    emit announced(item);
}

void KitAccessibility::choiceChanged(QQuickItem* box) {
    if (!box || !isMade(box))
        return;
    // Qt's bridge tells a drop-down's new value as a change of its name and selection, on which
    // readers read the box again.
    QAccessibleValueChangeEvent event(box, box->property("displayText"));
    QAccessible::updateAccessibility(&event);
}

namespace {

// The alert the kit is telling now, whose show a reader hears whatever the alert asks.
const QObject*& tellingNow() {
    static const QObject* item = nullptr;
    return item;
}

bool toldOnly(const QObject& item) {
    return item.property("accessibleToldOnly").toBool();
}

} // namespace

bool KitAccessibility::reachesReader(const QAccessibleEvent& event) {
    if (QtAccessibilityGaps::showsAnItemThatWent(event))
        return false;
    const QObject* item = event.object();
    return event.type() != QAccessible::ObjectShow || !item || item == tellingNow() ||
           !toldOnly(*item);
}

void KitAccessibility::alert(QQuickItem* item) {
    if (!item || !onShownPage(item))
        return;
    QAccessibleEvent told(item, QAccessible::Alert);
    QAccessible::updateAccessibility(&told);
    // An alert that shows is what screen readers on the desktop's bus speak: it shows again,
    // with its new text (Qt's bridge tells a shown element as showing). Not one that just came
    // into view: Qt Quick told it showing then, and a second time is heard twice; unless it is
    // heard only when told, which kept that first show from readers.
    if (item->isVisible() && (toldOnly(*item) || !QtAccessibilityGaps::cameIntoView(item))) {
        tellingNow() = item;
        QAccessibleEvent shown(item, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
        tellingNow() = nullptr;
    }
    emit alerted(item);
}

void KitAccessibility::namePopup(QObject* popup, const QString& name, const QString& description) {
    QQuickItem* frame = popupFrame(popup);
    if (!frame)
        return;
    remember(popup);
    QQmlContext* context = qmlContext(popup);
    if (!context)
        return;
    for (const auto& [key, value] :
         {std::pair{QStringLiteral("Accessible.name"), name},
          std::pair{QStringLiteral("Accessible.description"), description}}) {
        QQmlProperty property(frame, key, context);
        if (property.read().toString() != value)
            property.write(value);
    }
}

void KitAccessibility::remember(QObject* popup) {
    auto& popups = namedPopups();
    std::erase_if(popups, [](const QPointer<QObject>& known) { return known.isNull(); });
    if (std::ranges::any_of(popups,
                            [popup](const QPointer<QObject>& known) { return known == popup; }))
        return;
    popups.emplace_back(popup);
    const QMetaObject* type = popup->metaObject();
    const int shown = type->indexOfSignal("visibleChanged()");
    const int told = metaObject()->indexOfSlot("modalShownChanged()");
    if (shown >= 0 && told >= 0)
        connect(popup, type->method(shown), this, metaObject()->method(told));
}

void KitAccessibility::modalShownChanged() {
    QObject* popup = sender();
    if (!popup || !popup->property("modal").toBool())
        return;
    auto* parent = popup->property("parent").value<QQuickItem*>();
    QQuickWindow* window = parent ? parent->window() : nullptr;
    if (window)
        tellShowing(window->contentItem(), !isOpenModal(popup));
}

void KitAccessibility::popupOpened(QObject* popup) {
    QQuickItem* frame = popupFrame(popup);
    if (!frame)
        return;
    QAccessibleEvent focus(frame, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
    emit announced(frame);
}

} // namespace tamrel

#include "moc_KitAccessibility.cpp"
