/*
 * Finds a project's linked files in the library on a background task and publishes the visible
 * page of them as rows. `show` starts the search, its result replaces `library_` and `found_`
 * together, and `publishRows` copies the page's records into the list model. The indexes in
 * `found_` have a meaning only in the `library_` they came with.
 */
#include "screens/projects/ProjectDetail.h"

#include "screens/projects/ProjectRules.h"

namespace tamrel {

namespace rules = projectrules;

ProjectDetail::ProjectDetail(QObject* parent) : QObject(parent), rows_(this), page_(this) {
    page_.setPageSize(200);
    page_.setNoun(QStringLiteral("files"));
    connect(&page_, &PageWindow::windowChanged, this, &ProjectDetail::publishRows);
}

ProjectDetail::State ProjectDetail::state() const {
    // Files already found keep the list up even while a new search runs. An unreadable library
    // counts only when there are links: with 3 links and none found it wins over `Finding`, with 0
    // links it is passed over.
    if (!found_.empty())
        return Listing;
    if (linkCount_ > 0 && libraryUnavailable_)
        return LibraryUnavailable;
    if (loading_)
        return Finding;
    return linkCount_ == 0 ? NoLinks : Unavailable;
}

QString ProjectDetail::missingNote() const {
    // With 5 links and 3 files found the note is for 2. The size test also keeps the unsigned
    // subtraction from wrapping.
    if (found_.empty() || found_.size() >= linkCount_)
        return {};
    return rules::missingNote(linkCount_ - found_.size());
}

QString ProjectDetail::emptyTitle() const {
    return state() == Unavailable ? QStringLiteral("Your linked files aren\u2019t available yet")
                                  : QStringLiteral("Add your first files");
}

QString ProjectDetail::emptyMessage() const {
    return state() == Unavailable
               ? QStringLiteral("Connect the folders containing your files to see them here. You "
                                "can also add more files from your current library.")
               : QStringLiteral("Pick a few files from your library\u2014photos, documents, "
                                "videos, anything for this project.");
}

void ProjectDetail::setLibraryUnavailable(bool unavailable) {
    if (libraryUnavailable_ == unavailable)
        return;
    libraryUnavailable_ = unavailable;
    emit changed();
}

void ProjectDetail::show(const std::vector<std::string>* paths, SharedLibrary library,
                         quint64 revision, bool fresh,
                         const std::shared_ptr<BackgroundExecutor>& executor) {
    // Created here because the executor first arrives with this call; the executor of later calls
    // is not used.
    if (!task_)
        task_ = std::make_unique<KeyedTask<Key, Found>>(executor,
                                                        BackgroundExecutor::Priority::utility);
    if (fresh) {
        task_->cancel();
        found_.clear();
        library_.reset();
        loading_ = true;
        page_.reset();
    }
    if (!paths) {
        task_->cancel();
        linkCount_ = 0;
        publishRows();
        emit changed();
        return;
    }
    linkCount_ = paths->size();
    Key key{*paths, revision};
    // An idle task with an equal key means neither links nor revision changed, so the current list
    // stays, including one shortened by `dropTrashed`.
    if (!fresh && !task_->isRunning() && task_->key() == key)
        return;
    loading_ = true;
    std::vector<std::string> linked = *paths;
    task_->start(
        std::move(key),
        [library, linked = std::move(linked)](std::stop_token stop) {
            // The snapshot travels with its indexes, so the result never pairs them with a newer
            // library.
            Found result{library, {}};
            if (library)
                result.indexes = rules::linkedFiles(*library, linked, stop);
            return result;
        },
        [this](Found result) {
            library_ = std::move(result.library);
            found_ = std::move(result.indexes);
            loading_ = false;
            publishRows();
            emit changed();
        });
    emit changed();
}

void ProjectDetail::publishRows() {
    page_.setTotal(static_cast<qint64>(found_.size()));
    std::vector<LibraryRecord> shown;
    const auto count = static_cast<std::size_t>(page_.visibleCount());
    shown.reserve(count);
    for (std::size_t at = 0; at < count && library_; ++at)
        shown.push_back((*library_)[found_[at]]);
    rows_.setRecords(std::move(shown));
}

void ProjectDetail::dropTrashed(const std::set<std::string>& paths) {
    if (!library_)
        return;
    const std::size_t before = found_.size();
    // Only entries of `found_` go; the library is untouched, so the remaining indexes stay valid.
    std::erase_if(found_, [&](std::size_t at) { return paths.contains((*library_)[at].path); });
    if (found_.size() == before)
        return;
    publishRows();
    emit changed();
}

const LibraryRecord* ProjectDetail::listed(const QString& path) const {
    // Looks among the published rows, so a found file beyond the visible page gives null.
    const int row = rows_.rowOf(path);
    return row < 0 ? nullptr : &rows_.records()[static_cast<std::size_t>(row)];
}

} // namespace tamrel

#include "moc_ProjectDetail.cpp"
