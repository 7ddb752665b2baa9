#pragma once

#include <QJSValue>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class QMouseEvent;

namespace tamrel {

class AppModel;

// A click that changes the page never lets the rest of its double-click act on the new page: the
// second press, its double-click and its release are dropped when the section changed since the
// first press. What the item first clicked offered for a double-click (a file row: open its file)
// runs instead, so a double-click on a row that leads elsewhere still opens that row's file.
// Watches every window of the application; views reach it as the `PageChangingClicks` singleton.
class PageChangingClicks final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit PageChangingClicks(AppModel* model, QObject* parent = nullptr);
    ~PageChangingClicks() override;

    // What a double-click on the item just clicked does, when that click changed the page; the
    // offer lasts until the next press.
    Q_INVOKABLE void offerDoubleClick(const QJSValue& action);
    static PageChangingClicks* create(QQmlEngine* engine, QJSEngine* scriptEngine);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void notePageChange() { ++pageChanges_; }
    bool isRestOfDoubleClick(const QMouseEvent& press) const;

    QPointer<AppModel> model_;
    QJSValue offered_;
    unsigned pageChanges_ = 0;
    // The last left press that was let through.
    bool pressed_ = false;
    ulong pressTime_ = 0;
    QPointF pressPosition_;
    unsigned pageChangesAtPress_ = 0;
    // Between a dropped press and its release.
    bool dropping_ = false;
};

} // namespace tamrel
