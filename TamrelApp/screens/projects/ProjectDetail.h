#pragma once

#include "index/LibraryList.h"
#include "model/BackgroundExecutor.h"
#include "scaffold/KeyedTask.h"
#include "views/PageWindow.h"
#include "views/RecordListModel.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tamrel {

// The files of the shown project that the library holds, in library order, paged.
class ProjectDetail : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The projects screen owns its detail.")
    Q_PROPERTY(State state READ state NOTIFY changed)
    Q_PROPERTY(tamrel::RecordListModel* files READ files CONSTANT)
    Q_PROPERTY(tamrel::PageWindow* page READ page CONSTANT)
    Q_PROPERTY(QString missingNote READ missingNote NOTIFY changed)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY changed)

public:
    // `Unavailable`: none of the linked files is in the library; `LibraryUnavailable`: the library
    // itself cannot be read, so nothing can be said of them.
    enum State { Finding, NoLinks, Unavailable, Listing, LibraryUnavailable };
    Q_ENUM(State)

    explicit ProjectDetail(QObject* parent = nullptr);

    State state() const;
    RecordListModel* files() { return &rows_; }
    PageWindow* page() { return &page_; }
    // Empty unless some links point outside the library while others are found.
    QString missingNote() const;
    QString emptyTitle() const;
    QString emptyMessage() const;

    // The linked files found, indexes into `library()`.
    const std::vector<std::size_t>& found() const { return found_; }
    const SharedLibrary& library() const { return library_; }
    bool isLoading() const { return loading_; }

    // Shows the project `paths` (none: no project) over `library`, deriving its files again when
    // they or the library revision changed; `fresh` starts from the initial state (another
    // project).
    void show(const std::vector<std::string>* paths, SharedLibrary library, quint64 revision,
              bool fresh, const std::shared_ptr<BackgroundExecutor>& executor);
    // Files sent to the Trash leave the list at once, before it is found again in the library
    // without them.
    void dropTrashed(const std::set<std::string>& paths);
    // The record of the listed file at `path`, if listed.
    const LibraryRecord* listed(const QString& path) const;
    void setLibraryUnavailable(bool unavailable);

signals:
    void changed();

private:
    struct Key {
        std::vector<std::string> paths;
        quint64 revision = 0;
        bool operator==(const Key&) const = default;
    };
    struct Found {
        SharedLibrary library;
        std::vector<std::size_t> indexes;
    };
    void publishRows();

    RecordListModel rows_;
    PageWindow page_;
    std::unique_ptr<KeyedTask<Key, Found>> task_;
    std::size_t linkCount_ = 0;
    SharedLibrary library_;
    std::vector<std::size_t> found_;
    bool loading_ = true;
    bool libraryUnavailable_ = false;
};

} // namespace tamrel
