/*
 * Makes a FilePageWindow usable from QML. The paging methods prepare the next window or total and
 * pass it to update, which stores both and emits the shared windowChanged signal only when
 * something differs.
 */
#include "views/PageWindow.h"

#include <QLocale>

namespace tamrel {

QString pageCountText(qint64 shown, qint64 total, const QString& noun) {
    const QLocale locale;
    return locale.toString(shown) + QStringLiteral(" of ") + locale.toString(total) +
           QLatin1Char(' ') + noun;
}

PageWindow::PageWindow(QObject* parent) : QObject(parent) {}

void PageWindow::setPageSize(qint64 pageSize) {
    update(FilePageWindow::ofPageSize(pageSize), total_);
}

void PageWindow::setTotal(qint64 total) {
    // The limit stays as it is when the total shrinks; visibleCount does the clamping.
    update(window_, total);
}

void PageWindow::setNoun(const QString& noun) {
    if (noun_ == noun)
        return;
    noun_ = noun;
    emit windowChanged();
}

QString PageWindow::countText() const {
    return pageCountText(visibleCount(), total_, noun_);
}

void PageWindow::loadMore() {
    // Works on a copy because update compares with window_: widening that in place would make both
    // sides equal and lose the signal.
    FilePageWindow wider = window_;
    wider.loadMore(total_);
    update(wider, total_);
}

void PageWindow::reset() {
    FilePageWindow fresh = window_;
    fresh.reset();
    update(fresh, total_);
}

void PageWindow::update(FilePageWindow window, qint64 total) {
    if (window == window_ && total == total_)
        return;
    window_ = window;
    total_ = total;
    emit windowChanged();
}

} // namespace tamrel

#include "moc_PageWindow.cpp"
