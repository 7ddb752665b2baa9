/*
 * Stands in for the application model behind LibrarySource, so a test can set the state by hand
 * and read back the calls made. Getters return public fields; setters and publish functions change
 * the fields first and emit afterwards, so a slot that reads back sees the new value. Assigning a
 * field directly emits nothing. Copy, trash and save requests are only recorded.
 */
#pragma once

#include "library/LibrarySource.h"
#include "model/Wakeup.h"

#include <functional>

namespace tamrel::test {

// The application model as the library screen sees it, set by hand.
class FakeLibrarySource final : public LibrarySource {
public:
    // Starts as an empty list rather than null, so it can be read before anything is published.
    // Publishing swaps in a new vector, and a holder of the old pointer keeps its snapshot.
    SharedRecords filesList = std::make_shared<const std::vector<FileRecord>>();
    SharedRecords resultsList = std::make_shared<const std::vector<FileRecord>>();
    // Raised by publishFiles before its signal; assigning filesList by hand leaves it as it was.
    quint64 filesRev = 1;
    quint64 resultsRev = 1;
    QString queryText;
    std::optional<FileKind> kind;
    QString preset = QStringLiteral("all");
    bool moreResults = false;
    bool loadingMore = false;
    std::set<std::string> ids;
    std::optional<FileRecord> focused;
    int searches = 0;
    int loadMoreCalls = 0;
    std::vector<FileRecord> nextPage; // appended when a load-more answer is released
    // Holds the wakeup of the latest load-more call; a second call overwrites it.
    std::optional<Wakeup> pendingLoad;
    std::vector<std::vector<FileRecord>> copied;
    std::vector<std::vector<FileRecord>> trashed;
    std::vector<QString> saved;

    SharedRecords files() const override { return filesList; }
    SharedRecords results() const override { return resultsList; }
    quint64 filesRevision() const override { return filesRev; }
    quint64 resultsRevision() const override { return resultsRev; }
    QString query() const override { return queryText; }
    void setQuery(const QString& query) override {
        // An equal text returns before the signal, so queryChanged means a real change.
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
    // Emits even for an equal value, unlike setQuery or setLibraryKind.
    void setPreset(const QString& value) {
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
    std::optional<FileRecord> selectedFile() const override { return focused; }
    void setSelectedFile(std::optional<FileRecord> file) override {
        focused = std::move(file);
        emit selectedFileChanged();
    }
    bool isCopyingText() const override { return false; }
    std::optional<QString> copyTextMessage() const override { return std::nullopt; }

    // Counts the call and leaves the results alone; a test supplies the answer with
    // publishResults.
    QCoro::Task<> search() override {
        ++searches;
        co_return;
    }
    QCoro::Task<> loadMoreSearchResults() override {
        ++loadMoreCalls;
        Wakeup wakeup;
        // Kept before the wait, as the test needs it to release the suspended call.
        pendingLoad = wakeup;
        co_await wakeup;
        if (!nextPage.empty()) {
            // The shared list is const, so it is copied and extended: 2 results and a next page of
            // 3 give a new list of 5. nextPage is not cleared, so a second release would append it
            // again.
            auto grown = std::make_shared<std::vector<FileRecord>>(*resultsList);
            grown->insert(grown->end(), nextPage.begin(), nextPage.end());
            resultsList = std::move(grown);
            ++resultsRev;
            emit resultsChanged();
        }
    }
    void copyIndexedText(const std::vector<FileRecord>& chosen) override {
        copied.push_back(chosen);
    }
    void proposeTrash(const std::vector<FileRecord>& chosen) override { trashed.push_back(chosen); }
    void saveSearch(const QString& name) override { saved.push_back(name); }

    void publishFiles(std::vector<FileRecord> records) {
        filesList = std::make_shared<const std::vector<FileRecord>>(std::move(records));
        ++filesRev;
        emit filesChanged();
    }
    void publishResults(std::vector<FileRecord> records, bool more) {
        resultsList = std::make_shared<const std::vector<FileRecord>>(std::move(records));
        // Set before both signals, so a slot on resultsChanged already sees the new paging state.
        moreResults = more;
        ++resultsRev;
        emit resultsChanged();
        emit searchPagingChanged();
    }
};

} // namespace tamrel::test
