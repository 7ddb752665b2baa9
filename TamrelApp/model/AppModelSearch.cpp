// The library search in pages of 1,000, and the Quick Search answer.

#include "common/Cancelled.h"
#include "index/NameWordMatch.h"
#include "index/QueryParser.h"
#include "model/AppModelPrivate.h"
#include "model/AvailableFolders.h"
#include "model/LibraryReadSnapshot.h"

#include <QPointer>
#include <algorithm>
#include <unordered_set>

namespace tamrel {

namespace {

constexpr int kPageSize = 1000;
constexpr int kFetchSize = kPageSize + 1; // one more than a page tells whether another exists
constexpr std::int64_t kQuickSearchMaximum = 100;

// The query as a search of the library asks it of the index: the rows of folders no longer
// connected, which the library leaves out while they wait to be removed (a removal a quit stopped
// goes on at the next start), are left out of every search too. Runs on the reader's worker.
SearchQuery inLibraryFolders(SearchQuery query, IndexStore& store,
                             const std::vector<std::string>& connected,
                             const std::stop_token& stop) {
    query.excludedRoots = rootsOutsideLibrary(store.storedRoots(stop), connected);
    return query;
}

} // namespace

QCoro::Task<> AppModel::search(std::stop_token stopToken) {
    if (maintenanceCount_ > 0 || !indexReadable())
        co_return;
    // Captured below instead of the parameter; Tamrel's quit stops the search too.
    const EitherStop stops(stopToken, indexWorkStop_.get_token());
    const std::stop_token stop = stops.token();
    QPointer<AppModel> self(this);
    const std::uint64_t generation = ++searchGeneration_;
    const std::uint64_t library = libraryGeneration_;
    const QString text = query_;
    const SearchQuery parsed = QueryParser::parse(text.toStdString(), platform_.clock->now());
    setHasMoreSearchResults(false);
    setIsLoadingMoreSearchResults(false);
    activeSearchText_.reset();
    activeSearchQuery_.reset();
    nextSearchOffset_ = 0;

    auto generationsHold = [&] {
        return self && searchGeneration_ == generation && libraryGeneration_ == library &&
               maintenanceCount_ == 0;
    };
    try {
        auto asking =
            onReader([parsed, connected = pathsOf(folders_->roots()), stop](IndexStore& store) {
                return store.searchLibrary(inLibraryFolders(parsed, store, connected, stop),
                                           kFetchSize, 0, stop);
            });
        std::vector<LibraryRecord> answer = co_await asking;
        if (!generationsHold() || query_ != text)
            co_return;
        const bool more = answer.size() > static_cast<std::size_t>(kPageSize);
        if (more)
            answer.resize(kPageSize);
        setResults(std::move(answer));
        setHasMoreSearchResults(more);
        activeSearchText_ = text;
        activeSearchQuery_ = parsed;
        nextSearchOffset_ = static_cast<std::int64_t>(results_->size());
    } catch (const Cancelled&) {
    } catch (const std::exception& error) {
        if (generationsHold()) {
            showIndexError(error);
            setResults({});
            setHasMoreSearchResults(false);
        }
    }
}

QCoro::Task<> AppModel::loadMoreSearchResults() {
    if (maintenanceCount_ > 0 || !indexReadable())
        co_return;
    if (!activeSearchText_ || *activeSearchText_ != query_) {
        auto searching = search(); // the published results belong to another text
        co_await searching;
        co_return;
    }
    if (!hasMoreSearchResults_ || isLoadingMoreSearchResults_ || !activeSearchQuery_)
        co_return;
    QPointer<AppModel> self(this);
    const std::uint64_t generation = searchGeneration_;
    const std::uint64_t library = libraryGeneration_;
    const QString text = query_;
    const std::int64_t offset = nextSearchOffset_;
    const SearchQuery parsed = *activeSearchQuery_; // dates keep the first page's instant
    setIsLoadingMoreSearchResults(true);

    auto generationsHold = [&] {
        return self && searchGeneration_ == generation && libraryGeneration_ == library;
    };
    try {
        auto asking = onReader([parsed, offset, connected = pathsOf(folders_->roots()),
                                quit = indexWorkStop_.get_token()](IndexStore& store) {
            return store.searchLibrary(inLibraryFolders(parsed, store, connected, quit), kFetchSize,
                                       static_cast<int>(offset), quit);
        });
        std::vector<LibraryRecord> answer = co_await asking;
        if (!generationsHold() || maintenanceCount_ > 0 || query_ != text)
            co_return;
        const bool more = answer.size() > static_cast<std::size_t>(kPageSize);
        if (more)
            answer.resize(kPageSize);
        std::unordered_set<std::string> shown;
        shown.reserve(results_->size() + answer.size());
        for (const auto& record : *results_)
            shown.insert(record.path);
        const auto pageLength = static_cast<std::int64_t>(answer.size());
        std::vector<LibraryRecord> kept;
        for (auto& record : answer)
            if (shown.insert(record.path).second)
                kept.push_back(std::move(record));
        appendResults(std::move(kept));
        nextSearchOffset_ = offset + pageLength;
        setHasMoreSearchResults(more);
        setIsLoadingMoreSearchResults(false);
    } catch (const Cancelled&) {
        if (generationsHold())
            setIsLoadingMoreSearchResults(false);
    } catch (const std::exception& error) {
        if (generationsHold() && maintenanceCount_ == 0) {
            setIsLoadingMoreSearchResults(false);
            showIndexError(error);
        }
    }
}

QCoro::Task<std::vector<LibraryRecord>>
AppModel::quickSearch(const QString& text, std::int64_t limit, std::stop_token stopToken) {
    if (maintenanceCount_ > 0 || !indexReadable())
        co_return std::vector<LibraryRecord>{};
    // Captured below instead of the parameter; Tamrel's quit stops the search too.
    const EitherStop stops(stopToken, indexWorkStop_.get_token());
    const std::stop_token stop = stops.token();
    QPointer<AppModel> self(this);
    const std::uint64_t library = libraryGeneration_;
    const SearchQuery parsed = QueryParser::parse(text.toStdString(), platform_.clock->now());
    const int clamped = static_cast<int>(std::clamp<std::int64_t>(limit, 1, kQuickSearchMaximum));

    auto asking = onReader(
        [parsed, clamped, connected = pathsOf(folders_->roots()), stop](IndexStore& store) {
            return store.searchLibrary(inLibraryFolders(parsed, store, connected, stop), clamped, 0,
                                       stop);
        });
    std::vector<LibraryRecord> answer = co_await asking;
    throwIfCancelled(stop);
    if (!self || libraryGeneration_ != library || maintenanceCount_ > 0)
        co_return std::vector<LibraryRecord>{};

    const AvailableFolders available(folders_->roots());
    std::vector<LibraryRecord> matches;
    for (auto& record : answer)
        if (available.admits(record))
            matches.push_back(std::move(record));
    // The first match is the one Return opens: a name that holds the words as words ("Lease
    // agreement") comes before one that only holds their letters ("release-notes").
    putNameWordMatchesFirst(matches, parsed.text);
    co_return matches;
}

} // namespace tamrel
