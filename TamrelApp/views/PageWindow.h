#pragma once

#include "views/FilePageWindow.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tamrel {

// A list's paging window for its view: the list sets `pageSize` once and keeps `total` equal to
// the size of its whole (filtered) collection; rows show the first `limit` entries.
class PageWindow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 pageSize READ pageSize WRITE setPageSize NOTIFY windowChanged)
    Q_PROPERTY(qint64 limit READ limit NOTIFY windowChanged)
    Q_PROPERTY(qint64 total READ total WRITE setTotal NOTIFY windowChanged)
    Q_PROPERTY(qint64 visibleCount READ visibleCount NOTIFY windowChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY windowChanged)
    Q_PROPERTY(QString noun READ noun WRITE setNoun NOTIFY windowChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY windowChanged)

public:
    explicit PageWindow(QObject* parent = nullptr);

    qint64 pageSize() const { return window_.pageSize; }
    // Starts afresh with one page of the new size.
    void setPageSize(qint64 pageSize);
    qint64 limit() const { return window_.limit; }
    qint64 total() const { return total_; }
    void setTotal(qint64 total);
    qint64 visibleCount() const { return window_.visibleCount(total_); }
    bool hasMore() const { return window_.hasMore(total_); }
    QString noun() const { return noun_; }
    void setNoun(const QString& noun);
    // "1,234 of 5,000 files", numbers grouped in the user's locale.
    QString countText() const;

    const FilePageWindow& window() const { return window_; }

    Q_INVOKABLE void loadMore();
    // Back to one page; lists call it when what they list changes.
    Q_INVOKABLE void reset();

signals:
    void windowChanged();

private:
    void update(FilePageWindow window, qint64 total);

    FilePageWindow window_ = FilePageWindow::ofPageSize(200);
    qint64 total_ = 0;
    QString noun_;
};

// The footer's count: `shown` of `total` and the noun, both numbers grouped in the user's locale.
QString pageCountText(qint64 shown, qint64 total, const QString& noun);

} // namespace tamrel
