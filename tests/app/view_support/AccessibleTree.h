#pragma once

#include "kit/KitAccessibility.h"
#include "view_support/ReaderPresence.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <QTest>
#include <algorithm>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace tamrel::test {

// What a screen reader reads of one element of a window.
struct AccessibleNode {
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString description;
    QAccessible::State state;
    QObject* object = nullptr;
    std::string path; // the chain of roles and names from the window, for messages
};

// Turns accessibility on as a screen reader does, so that controls publish their roles and
// names; the events the views send are handed to `onEvent` while the recorder lives.
class AccessibilityRecorder {
public:
    AccessibilityRecorder() : readerBefore_(readerListening()) {
        current() = this;
        handlerBefore_ = QAccessible::installUpdateHandler(&AccessibilityRecorder::update);
        setReaderListening(true);
        QAccessible::setActive(true);
    }
    ~AccessibilityRecorder() {
        QAccessible::installUpdateHandler(handlerBefore_);
        current() = nullptr;
        // The reader leaves; the views stay accessible, as they were before the recorder.
        if (!readerBefore_) {
            setReaderListening(false);
            QAccessible::setActive(true);
        }
    }
    AccessibilityRecorder(const AccessibilityRecorder&) = delete;
    AccessibilityRecorder& operator=(const AccessibilityRecorder&) = delete;

    struct Event {
        QAccessible::Event type;
        QObject* object;
        QAccessible::State changed;                   // of a state change: the states that changed
        QAccessible::State state;                     // the element's states as the event was sent
        QString name;                                 // the element's name as the event was sent
        QAccessible::Role role = QAccessible::NoRole; // the element's role as the event was sent
        bool shown = false; // whether the element's item showed as the event was sent
    };
    std::vector<Event> events;

    // What Qt's bridge to the desktop's accessibility bus tells a screen reader of the events,
    // one line each, in order: "focus <name>" as the reader's focus moves to an element (a focus
    // event, or a focused state that turns on) and "selected=1 <name>" or "selected=0 <name>" as
    // an element's selected state is told (a selection event or a selected state change).
    QStringList told() const {
        QStringList lines;
        for (const Event& event : events) {
            const bool stateChange = event.type == QAccessible::StateChanged;
            if (event.type == QAccessible::Focus ||
                (stateChange && event.changed.focused && event.state.focused))
                lines << QStringLiteral("focus ") + event.name;
            if (event.type == QAccessible::Selection || event.type == QAccessible::SelectionAdd ||
                event.type == QAccessible::SelectionRemove ||
                (stateChange && event.changed.selected))
                lines << QStringLiteral("selected=%1 %2")
                             .arg(event.state.selected ? 1 : 0)
                             .arg(event.name);
        }
        return lines;
    }

    // How many times Qt's bridge told a screen reader that `object` shows, which is when a reader
    // on the desktop's bus speaks an alert: as it came into view, and as the kit showed it again
    // (not what the kit keeps from the bridge).
    int timesShown(const QObject* object) const {
        return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const Event& e) {
            return e.type == QAccessible::ObjectShow && e.object == object && e.shown;
        }));
    }

    // The alerts a screen reader on the desktop's bus speaks, by name, in order: an alert that
    // Qt's bridge tells as showing, as it came into view or as the kit showed it again.
    QStringList heardAlerts() const {
        QStringList names;
        for (const Event& event : events)
            if (event.role == QAccessible::AlertMessage && event.shown &&
                event.type == QAccessible::ObjectShow)
                names << event.name;
        return names;
    }

    bool saw(QAccessible::Event type, QObject* object) const {
        for (const Event& event : events)
            if (event.type == type && event.object == object)
                return true;
        return false;
    }

private:
    bool readerBefore_;
    QAccessible::UpdateHandler handlerBefore_ = nullptr;
    static AccessibilityRecorder*& current() {
        static AccessibilityRecorder* recorder = nullptr;
        return recorder;
    }
    static void update(QAccessibleEvent* event) {
        AccessibilityRecorder* recorder = current();
        if (!recorder)
            return;
        Event recorded{event->type(), event->object(), {}, {}, {}};
        if (event->type() == QAccessible::StateChanged)
            recorded.changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
        // The element as the bridge reads it, for the events `told` speaks of (an element
        // that is going away is read no more).
        auto* item = qobject_cast<QQuickItem*>(event->object());
        // An item that goes leaves its tree first, which shows it again when a hidden parent
        // held it: only one still in a tree shows to a reader.
        const bool shows =
            event->type() == QAccessible::ObjectShow || event->type() == QAccessible::Alert;
        const bool telling =
            event->type() == QAccessible::Focus || event->type() == QAccessible::StateChanged ||
            event->type() == QAccessible::Selection || event->type() == QAccessible::SelectionAdd ||
            event->type() == QAccessible::SelectionRemove || (shows && item && item->parentItem());
        if (telling)
            if (QAccessibleInterface* element = event->accessibleInterface();
                element && element->isValid()) {
                recorded.state = element->state();
                recorded.name = element->text(QAccessible::Name);
                recorded.role = element->role();
            }
        // What the kit keeps from the desktop's bridge, a reader never hears.
        if (item && telling)
            recorded.shown = item->isVisible() && KitAccessibility::reachesReader(*event);
        recorder->events.push_back(std::move(recorded));
    }
};

// Lets `window` draw `count` more frames, which is when Qt Quick settles what came into view.
inline bool drawFrames(QQuickWindow* window, int count = 2) {
    int drawn = 0;
    const QMetaObject::Connection counting =
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            if (++drawn < count)
                window->update();
        });
    window->update();
    const bool done = QTest::qWaitFor([&] { return drawn >= count; });
    QObject::disconnect(counting);
    return done;
}

inline std::string roleName(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Window:
        return "window";
    case QAccessible::Client:
        return "client";
    case QAccessible::Pane:
        return "pane";
    case QAccessible::Dialog:
        return "dialog";
    case QAccessible::Button:
        return "button";
    case QAccessible::Link:
        return "link";
    case QAccessible::RadioButton:
        return "radio button";
    case QAccessible::CheckBox:
        return "check box";
    case QAccessible::ComboBox:
        return "combo box";
    case QAccessible::EditableText:
        return "text field";
    case QAccessible::StaticText:
        return "text";
    case QAccessible::Heading:
        return "heading";
    case QAccessible::List:
        return "list";
    case QAccessible::ListItem:
        return "list item";
    case QAccessible::Table:
        return "table";
    case QAccessible::Row:
        return "row";
    case QAccessible::ProgressBar:
        return "progress bar";
    case QAccessible::AlertMessage:
        return "alert";
    case QAccessible::MenuBar:
        return "menu bar";
    case QAccessible::MenuItem:
        return "menu item";
    case QAccessible::PageTabList:
        return "tab list";
    case QAccessible::ScrollBar:
        return "scroll bar";
    case QAccessible::PopupMenu:
        return "menu";
    default:
        return "role " + std::to_string(static_cast<int>(role));
    }
}

inline std::string describe(QAccessible::Role role, const QString& name) {
    return roleName(role) + " \"" + name.toStdString() + "\"";
}

// Every element a screen reader can reach under `root`, depth first, skipping invisible ones.
inline std::vector<AccessibleNode> accessibleTree(QAccessibleInterface* root) {
    std::vector<AccessibleNode> nodes;
    std::function<void(QAccessibleInterface*, const std::string&, int)> walk =
        [&](QAccessibleInterface* element, const std::string& path, int depth) {
            if (!element || !element->isValid() || depth > 200)
                return;
            const QAccessible::State state = element->state();
            if (state.invisible)
                return;
            const QString name = element->text(QAccessible::Name);
            const std::string here = path + " / " + describe(element->role(), name);
            nodes.push_back({element->role(), name, element->text(QAccessible::Description), state,
                             element->object(), here});
            for (int i = 0; i < element->childCount(); ++i)
                walk(element->child(i), here, depth + 1);
        };
    walk(root, {}, 0);
    return nodes;
}

// The window's elements, then those of its open popups (sheets, dialogs, menus) that the window's
// own element does not list: a screen reader reaches them as they take the focus.
inline std::vector<AccessibleNode> accessibleTree(QQuickWindow* window) {
    std::vector<AccessibleNode> nodes =
        accessibleTree(QAccessible::queryAccessibleInterface(window));
    std::set<const QObject*> reached;
    for (const AccessibleNode& node : nodes)
        reached.insert(node.object);
    std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
        for (QQuickItem* child : item->childItems()) {
            if (!child->isVisible())
                continue;
            if (child->inherits("QQuickPopupItem")) {
                if (reached.count(child))
                    continue;
                for (AccessibleNode& node :
                     accessibleTree(QAccessible::queryAccessibleInterface(child))) {
                    node.path = " / popup" + node.path;
                    reached.insert(node.object);
                    nodes.push_back(std::move(node));
                }
                continue;
            }
            visit(child);
        }
    };
    if (window && window->contentItem())
        visit(window->contentItem());
    return nodes;
}

inline std::vector<AccessibleNode> accessibleTree(QQuickItem* item) {
    return accessibleTree(QAccessible::queryAccessibleInterface(item));
}

// With TAMREL_PRINT_ACCESSIBLE_TREE set, prints what a screen reader reads of `nodes`, one
// element a line, for a person to read through.
inline void printWhenAsked(const char* title, const std::vector<AccessibleNode>& nodes) {
    if (!qEnvironmentVariableIsSet("TAMREL_PRINT_ACCESSIBLE_TREE"))
        return;
    std::cout << "== " << title << '\n';
    for (const AccessibleNode& node : nodes) {
        std::cout << node.path;
        if (!node.description.isEmpty())
            std::cout << " [" << node.description.toStdString() << "]";
        if (node.state.focused)
            std::cout << " focused";
        if (node.state.selected)
            std::cout << " selected";
        if (node.state.checked)
            std::cout << " checked";
        if (node.state.disabled)
            std::cout << " disabled";
        std::cout << '\n';
    }
}

// Roles a user acts on or that open over the page: each needs a name a screen reader can say.
inline bool isInteractive(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::Link:
    case QAccessible::ListItem:
    case QAccessible::Row:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ScrollBar:
    // Popups: a screen reader says their name as they open.
    case QAccessible::Dialog:
    case QAccessible::PopupMenu:
    case QAccessible::AlertMessage:
        return true;
    default:
        return false;
    }
}

// The interactive elements of `nodes` without a name, as readable lines.
inline std::set<std::string> unnamedControls(const std::vector<AccessibleNode>& nodes) {
    std::set<std::string> unnamed;
    for (const AccessibleNode& node : nodes)
        if ((isInteractive(node.role) || node.state.focusable) && node.name.trimmed().isEmpty() &&
            node.role != QAccessible::Client && node.role != QAccessible::Window)
            unnamed.insert(node.path + " (" +
                           (node.object ? node.object->objectName().toStdString() : "") + ")");
    return unnamed;
}

// The first element whose object is `object`, or null.
inline const AccessibleNode* nodeOf(const std::vector<AccessibleNode>& nodes,
                                    const QObject* object) {
    for (const AccessibleNode& node : nodes)
        if (node.object == object)
            return &node;
    return nullptr;
}

// The first element with `role` and `name`, or null.
inline const AccessibleNode* nodeNamed(const std::vector<AccessibleNode>& nodes,
                                       QAccessible::Role role, const QString& name) {
    for (const AccessibleNode& node : nodes)
        if (node.role == role && node.name == name)
            return &node;
    return nullptr;
}

} // namespace tamrel::test
