#pragma once

#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>

namespace tamrel {

// Whether hover may move the highlight of a menu or drop-down list. A popup opens under the
// pointer wherever it rests, and a list scrolls under it as the arrow keys move through it; the
// entry that happens to lie there must not take the highlight from the keyboard's. Hover leads
// once the pointer really moves (to a new position), and the keyboard leads again from the next
// key press or button press, which is how every popup opens. The entries of the kit's menus and
// lists bind their `hoverEnabled` to `leads`.
class PopupHover final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool leads READ leads NOTIFY leadsChanged)

public:
    explicit PopupHover(QObject* parent = nullptr);
    ~PopupHover() override;

    PopupHover(const PopupHover&) = delete;
    PopupHover& operator=(const PopupHover&) = delete;

    // True while the pointer last moved, after the last key or button press, and the desktop
    // shows hover effects at all.
    [[nodiscard]] bool leads() const;

signals:
    void leadsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setMoved(bool moved);

    bool moved_ = false;
    bool knowsPosition_ = false;
    QPointF position_;
};

} // namespace tamrel
