#pragma once

#include "integration/FileOpener.h"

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

// A double-click acts on what its first click landed on. The first press on a file offers what
// a double-click there does (open the file); the second press of the pair, within the desktop's
// double-click time and distance, is taken before any item sees it and runs that offer wherever
// it lands: the first click may have selected the file, and the list rebuilt, reflowed or gave
// way to another page under the pointer. After a click that changed the page and offered
// nothing, the rest of its double-click is dropped, so it never acts on the new page.
// Watches every window of the application; views reach it as the `DoubleClicks` singleton (the
// shared `FileMouseArea` makes it before the first press it offers for).
class DoubleClicks final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit DoubleClicks(AppModel* model, QObject* parent = nullptr);
    ~DoubleClicks() override;

    // What a double-click begun with the press under way does: open the file at `path` with its
    // application. The offer lasts until the next press.
    Q_INVOKABLE void offerOpen(const QString& path);
    // The same for any action, a function of no arguments.
    Q_INVOKABLE void offer(const QJSValue& action);

    static DoubleClicks* create(QQmlEngine* engine, QJSEngine* scriptEngine);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void notePageChange() { ++pageChanges_; }
    bool isRestOfDoubleClick(const QMouseEvent& press) const;
    bool hasOffer() const { return !offeredPath_.isEmpty() || offered_.isCallable(); }
    void clearOffer();
    void runOffer();

    QPointer<AppModel> model_;
    FileOpener opener_;
    QString offeredPath_;
    QJSValue offered_;
    unsigned pageChanges_ = 0;
    // The last left press that was let through.
    bool pressed_ = false;
    ulong pressTime_ = 0;
    QPointF pressPosition_;
    unsigned pageChangesAtPress_ = 0;
    // Between a taken press and its release.
    bool dropping_ = false;
};

} // namespace tamrel
