#pragma once

#include "index/LibraryList.h"
#include "scaffold/KeyedTask.h"
#include "scaffold/RowListModel.h"
#include "scaffold/ScreenController.h"
#include "screens/timeline/TimelinePresentation.h"
#include "views/PageWindow.h"

#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tamrel {

// A file on the timeline: the library's record, never a copy, and the event it is placed by.
struct TimelineRow {
    const LibraryRecord* file = nullptr;
    TimelineEvent event = TimelineEvent::modified;

    // Equal when the rows show the same: a record's text and other fields never shown do not
    // count.
    bool operator==(const TimelineRow& other) const;
};

// The first `limit` files of a timeline ordering: positions into the shared library, never
// copies of its records. A new ordering and a new limit arrive as the edits they are, rows
// identified by their paths: the list keeps its current row on the file it was on when files
// come and go around it.
class TimelineRows : public tamrel::RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the timeline screen.")

public:
    enum Role {
        PathRole = Qt::UserRole + 1,
        NameRole,
        SizeRole,
        ModifiedAtRole,
        SymbolRole,
        SubtitleRole,
        DayTextRole,
        TimeTextRole,
    };
    Q_ENUM(Role)

    using Order = std::shared_ptr<const std::vector<std::uint32_t>>;

    explicit TimelineRows(QObject* parent = nullptr);

    void setContent(SharedLibrary files, Order order, TimelineEvent event, std::int64_t limit);
    void setLimit(std::int64_t limit);
    // The path of a shown row, empty outside them.
    Q_INVOKABLE QString pathAt(int row) const;

private:
    void update();

    SharedLibrary files_;
    Order order_;
    TimelineEvent event_ = TimelineEvent::modified;
    std::int64_t limit_ = 0;
};

// The timeline screen's state: the chosen event, the library ordered by it in the background
// (keyed by the library's revision, the event and the screen's resets), the page of rows shown
// and which of the three states the content is in.
class TimelineController : public tamrel::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Event event READ event WRITE setEvent NOTIFY eventChanged)
    Q_PROPERTY(QStringList eventNames READ eventNames CONSTANT)
    Q_PROPERTY(QString sourceNote READ sourceNote NOTIFY eventChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    // Why the timeline could not be ordered (the `Failed` state).
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(tamrel::TimelineRows* rows READ rows CONSTANT)
    Q_PROPERTY(tamrel::PageWindow* page READ page CONSTANT)

public:
    enum Event { Modified, Created, Indexed };
    Q_ENUM(Event)
    enum State { NoLibrary, Loading, Failed, Listing, Unavailable };
    Q_ENUM(State)

    static constexpr std::int64_t kPageSize = 200;

    explicit TimelineController(QObject* parent = nullptr);

    Event event() const { return event_; }
    void setEvent(Event event);
    QStringList eventNames() const;
    QString sourceNote() const;
    State state() const { return state_; }
    QString errorText() const { return errorText_; }
    TimelineRows* rows() { return &rows_; }
    PageWindow* page() { return &page_; }

    // The key of the latest derivation, for tests: none before the first.
    std::optional<TimelinePresentationKey> derivationKey() const;

signals:
    void eventChanged();
    void stateChanged();

protected:
    // Orders the library for an event on a worker; tests put a failing one in its place.
    using Ordering = std::function<std::vector<std::uint32_t>(const LibraryList&, TimelineEvent,
                                                              std::stop_token)>;
    Ordering ordering_ = [](const LibraryList& files, TimelineEvent event, std::stop_token stop) {
        return orderTimeline(files, event, stop);
    };

private:
    void modelSet(AppModel* model) override;
    void derive();
    void readFolders();
    void updateState(bool errorChanged = false);
    void showRows();
    void dropTrashed(const std::set<std::string>& paths);
    void fail(std::exception_ptr error);
    TimelineEvent timelineEvent() const { return static_cast<TimelineEvent>(event_); }

    Event event_ = Modified;
    State state_ = Loading;
    // The failure of the latest ordering, empty while none failed.
    QString errorText_;
    // The ordering shown, and the event it was made for (none until one is applied and after a
    // reset).
    SharedLibrary orderedFiles_;
    TimelineRows::Order order_;
    std::optional<TimelineEvent> presentedEvent_;
    std::vector<std::string> folders_;
    std::uint64_t resets_ = 0;
    TimelineRows rows_;
    PageWindow page_;
    std::unique_ptr<KeyedTask<TimelinePresentationKey, TimelineRows::Order>> task_;
};

} // namespace tamrel
