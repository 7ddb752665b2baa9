/*
 * Replaces the application model behind the library screen with plain fields, so a test decides
 * what the screen sees and when. The overrides read those fields back; the set and publish methods
 * store the new state first and then emit the matching signal. Writing a field directly emits
 * nothing and raises no revision, which suits state laid down before the screen attaches.
 * Published lists are shared and const, so they are swapped for new ones and not edited. Requests
 * from the screen are counted or collected for the test to check.
 */
#pragma once

#include "model/Wakeup.h"
#include "screens/library/LibrarySource.h"

#include <algorithm>
#include <functional>
#include <map>

namespace tamrel::test {

// `records` as a published library (in library order).
inline SharedLibrary asLibrary(std::vector<LibraryRecord> records) {
    // std::sort is not stable, so records that compare equal may end up in either order.
    std::sort(records.begin(), records.end(),
              [](const LibraryRecord& a, const LibraryRecord& b) { return inLibraryOrder(a, b); });
    return std::make_shared<const LibraryList>(std::move(records));
}

// Keeps the order it is given, unlike asLibrary: search results come in the order the test chose.
inline SharedResults asResults(std::vector<LibraryRecord> records) {
    return std::make_shared<const std::vector<LibraryRecord>>(std::move(records));
}

// The application model as the library screen sees it, set by hand.
class FakeLibrarySource final : public LibrarySource {
public:
    SharedLibrary filesList = std::make_shared<const LibraryList>();
    SharedResults resultsList = std::make_shared<const std::vector<LibraryRecord>>();
    quint64 filesRev = 1;
    quint64 resultsRev = 1;
    QString queryText;
    std::optional<FileKind> kind;
    QString preset = QStringLiteral("all");
    bool moreResults = false;
    bool loadingMore = false;
    std::set<std::string> ids;
    std::optional<LibraryRecord> focused;
    int searches = 0;
    int loadMoreCalls = 0;
    std::vector<LibraryRecord> nextPage; // appended when a load-more answer is released
    // The wakeup of the newest load-more call. It is empty until the first call and is not reset
    // after the answer is released.
    std::optional<Wakeup> pendingLoad;
    std::vector<std::vector<LibraryRecord>> copied;
    std::vector<std::vector<LibraryRecord>> trashed;
    std::vector<QString> saved;
    std::optional<ActionReceipt> receipt;
    std::map<std::string, std::string> renames; // old path → new, by the newest plan
    bool unavailable = false;

    SharedLibrary files() const override { return filesList; }
    SharedResults results() const override { return resultsList; }
    quint64 filesRevision() const override { return filesRev; }
    quint64 resultsRevision() const override { return resultsRev; }
    QString query() const override { return queryText; }
    void setQuery(const QString& query) override {
        // An equal text ends here, so a queryChanged handler that writes the same text back cannot
        // start a loop.
        if (queryText == query)
            return;
        queryText = query;
        emit queryChanged();
    }
    std::optional<FileKind> libraryKind() const override { return kind; }
    void setLibraryKind(std::optional<FileKind> value) override {
        if (kind == value)
            return;
        kind = value;
        emit libraryKindChanged();
    }
    QString libraryPreset() const override { return preset; }
    void setPreset(const QString& value) {
        // Emits even when the value is the same, unlike setQuery and setLibraryKind.
        preset = value;
        emit libraryPresetChanged();
    }
    bool hasMoreSearchResults() const override { return moreResults; }
    bool isLoadingMoreSearchResults() const override { return loadingMore; }
    std::set<std::string> selectedIDs() const override { return ids; }
    void setSelectedIDs(std::set<std::string> value) override {
        if (ids == value)
            return;
        ids = std::move(value);
        emit selectedIDsChanged();
    }
    std::optional<LibraryRecord> selectedFile() const override { return focused; }
    void setSelectedFile(std::optional<LibraryRecord> file) override {
        focused = std::move(file);
        emit selectedFileChanged();
    }
    bool isCopyingText() const override { return false; }
    std::optional<QString> copyTextMessage() const override { return std::nullopt; }

    QCoro::Task<> search() override {
        // Only counts the call. The results stay as they are until the test hands over new ones
        // with publishResults.
        ++searches;
        co_return;
    }
    QCoro::Task<> loadMoreSearchResults() override {
        ++loadMoreCalls;
        Wakeup wakeup;
        // Stored before the wait, because the co_await hands control back to the caller and the
        // test then needs this to release the answer.
        pendingLoad = wakeup;
        co_await wakeup;
        // Read after the wait, so a test can still fill nextPage while the call is pending. An
        // empty page changes no list or revision and emits nothing.
        if (!nextPage.empty()) {
            // Copies into a new vector, since the old list is const and the screen may still hold
            // it. With two results and a next page of one, the new list has three and resultsRev
            // goes from 1 to 2.
            auto grown = std::make_shared<std::vector<LibraryRecord>>(*resultsList);
            grown->insert(grown->end(), nextPage.begin(), nextPage.end());
            resultsList = std::move(grown);
            ++resultsRev;
            emit resultsChanged();
        }
    }
    void copyIndexedText(const std::vector<LibraryRecord>& chosen) override {
        copied.push_back(chosen);
    }
    void proposeTrash(const std::vector<LibraryRecord>& chosen) override {
        trashed.push_back(chosen);
    }
    void saveSearch(const QString& name) override { saved.push_back(name); }

    // Points into `receipt` itself, so the next publish changes what it points at. Null until a
    // receipt is set.
    const ActionReceipt* newestReceipt() const override { return receipt ? &*receipt : nullptr; }
    bool reviewOpen = false;
    bool reviewIsOpen() const override { return reviewOpen; }
    // A Trash review opens over the list, or closes.
    void setReviewOpen(bool open) {
        reviewOpen = open;
        // Closing is silent; a reader learns of it only by asking reviewIsOpen.
        if (open)
            emit reviewOpened();
    }
    std::optional<std::string> renamedTo(const std::string& path) const override {
        const auto found = renames.find(path);
        return found == renames.end() ? std::nullopt : std::optional(found->second);
    }
    // A receipt of `moved` files moved to the Trash.
    static ActionReceipt trashReceipt(std::string id, std::size_t moved) {
        ActionReceipt made{.id = std::move(id), .title = "Move to Trash"};
        // The entries are default ones; only their number carries meaning.
        made.entries.resize(moved);
        return made;
    }
    void publishReceipt(std::string id, std::size_t moved) {
        receipt = trashReceipt(std::move(id), moved);
        emit receiptsChanged();
    }
    // A receipt of one file renamed to `newPath`.
    void publishRename(std::string id, std::string oldPath, std::string newPath) {
        // Leaves `renames` alone, so renamedTo knows the new path only if the test adds it there
        // as well.
        receipt = ActionReceipt{.id = std::move(id), .title = "Rename file"};
        receipt->entries.push_back(ActionEntry{.originalPath = std::move(oldPath),
                                               .currentPath = std::move(newPath),
                                               .operation = FileOperation::rename});
        emit receiptsChanged();
    }

    bool libraryUnavailable() const override { return unavailable; }
    void setUnavailable(bool value) {
        unavailable = value;
        emit libraryUnavailableChanged();
    }

    void publishFiles(std::vector<LibraryRecord> records) {
        filesList = asLibrary(std::move(records));
        // Raised before the signal, so a handler that compares revisions already sees the new one.
        ++filesRev;
        emit filesChanged();
    }
    void publishResults(std::vector<LibraryRecord> records, bool more) {
        // List, paging flag and revision are all in place before the first of the two signals, so
        // a handler of either sees them agree.
        resultsList = asResults(std::move(records));
        moreResults = more;
        ++resultsRev;
        emit resultsChanged();
        emit searchPagingChanged();
    }
};

} // namespace tamrel::test
