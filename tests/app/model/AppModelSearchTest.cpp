/*
 * Checks full searches and quick searches against rows put straight into the index, so the order
 * and number of matches are known exactly. A full search publishes a shared result list in pages
 * of a thousand and tracks an offset for the next page; a quick search hands its list to the
 * caller and publishes nothing. Requests wait in the harness's executor until settle() or an
 * explicit run, which lets a test change the query, the index or the maintenance state between
 * asking and answering.
 */
#include "common/Cancelled.h"
#include "common/Encoding.h"
#include "model/PosixFolderAccess.h"
#include "support/AppModelTestAccess.h"
#include "support/ModelHarness.h"

#include <gtest/gtest.h>

namespace tamrel {
namespace {

using test::ModelHarness;
using test::record;

// Starts with one connected folder that has a genuine bookmark. The settings must be written
// before open(), which reads them, and the constructor settles so that no start-up work is left in
// the queue: a test that counts pending requests then sees only its own.
struct SearchHarness : ModelHarness {
    std::string docs;
    SearchHarness() {
        docs = home.createFolder("Docs");
        writePreferences(R"({"roots":[{"path":")" + docs + R"(","available":true,"bookmark":")" +
                         base64Encode(PosixFolderAccess().makeBookmark(docs)) +
                         R"("}],"spaces":[],"searches":[],"exclusions":"","appearance":"light",)"
                         R"("developerMode":false,"shortcutChoice":"disabled"})");
        open();
        settle(); // the connected folders resolved
    }
    IndexStore& store() { return *AppModelTestAccess::store(*model); }
    // Each file is one step older than the one before: file0 gets 10,000 and file1000 gets 9,000.
    // Newest first therefore means counting upwards, and the highest number is the last result.
    void fill(int count, const std::string& root) {
        for (int i = 0; i < count; ++i)
            store().upsert(record(root, "file" + std::to_string(i) + ".txt", 10'000 - i));
    }
    void search() {
        model->search();
        settle();
    }
};

TEST(AppModelSearch, PagesOfOneThousandLearnMoreFromTheNextRecord) {
    // A full page does not by itself mean that more follows. With 1000 rows the page is full and
    // nothing is left; with 1001 the one extra record turns the flag on, though it is not shown
    // yet.
    for (auto [stored, more] : std::vector<std::pair<int, bool>>{{1000, false}, {1001, true}}) {
        SearchHarness h;
        h.fill(stored, h.docs);
        h.search();
        EXPECT_EQ(h.model->results().size(), 1000u) << stored;
        EXPECT_EQ(h.model->hasMoreSearchResults(), more) << stored;
        EXPECT_EQ(AppModelTestAccess::nextSearchOffset(*h.model), 1000);
        if (!more)
            continue;
        h.model->loadMoreSearchResults();
        EXPECT_TRUE(h.model->isLoadingMoreSearchResults());
        h.model->loadMoreSearchResults(); // ignored while a page loads
        h.settle();
        EXPECT_EQ(h.model->results().size(), 1001u);
        EXPECT_EQ(h.model->results().back().name, "file1000.txt");
        EXPECT_FALSE(h.model->hasMoreSearchResults());
        EXPECT_FALSE(h.model->isLoadingMoreSearchResults());
        // The offset moved by the single record of the second page, from 1000 to 1001, so the
        // repeated call above neither fetched nor counted anything.
        EXPECT_EQ(AppModelTestAccess::nextSearchOffset(*h.model), 1001);
    }
}

// Views keep the published results while they show them: a further page publishes a new list and
// leaves the one a view holds as it was.
TEST(AppModelSearch, AFurtherPageLeavesTheSharedResultsAViewHoldsAlone) {
    SearchHarness h;
    h.fill(1001, h.docs);
    h.search();
    const SharedResults shown = h.model->sharedResults();
    ASSERT_EQ(shown->size(), 1000u);
    EXPECT_EQ(&h.model->results(), shown.get()); // one list, not a copy per reader
    h.model->loadMoreSearchResults();
    h.settle();
    EXPECT_EQ(shown->size(), 1000u);
    ASSERT_EQ(h.model->sharedResults()->size(), 1001u);
    EXPECT_NE(h.model->sharedResults(), shown);
    // The longer list begins with the same records in the same order, so the last row of the first
    // page matches although the two lists are separate objects.
    EXPECT_EQ((*h.model->sharedResults())[999].path, (*shown)[999].path);
}

TEST(AppModelSearch, APageOfRecordsAlreadyShownStillAdvances) {
    SearchHarness h;
    h.fill(1001, h.docs);
    h.search();
    // The unseen last record goes and a newer one arrives: the next page holds only a record
    // that is already shown.
    h.store().remove({h.docs + "/file1000.txt"});
    h.store().upsert(record(h.docs, "newest.txt", 99'999));
    const auto revision = h.model->resultsRevision();
    h.model->loadMoreSearchResults();
    h.settle();
    EXPECT_EQ(h.model->results().size(), 1000u);
    EXPECT_FALSE(h.model->hasMoreSearchResults());
    // The duplicate is not added, yet the page counts as read: the revision rises and the offset
    // reaches 1001. If the offset stayed put, asking again would fetch the same record for ever.
    EXPECT_EQ(h.model->resultsRevision(), revision + 1);
    EXPECT_EQ(AppModelTestAccess::nextSearchOffset(*h.model), 1001);
}

TEST(AppModelSearch, LoadMoreAfterTheTextChangedSearchesAfresh) {
    SearchHarness h;
    h.fill(1001, h.docs);
    h.search();
    // The text changes without a new search, so the loaded page belongs to another query. Of the
    // 1001 names 111 hold file7 (7, 70 to 79 and 700 to 799), far fewer than the 1000 that would
    // remain if a page were simply appended.
    h.model->setQuery("file7");
    h.model->loadMoreSearchResults();
    h.settle();
    EXPECT_LT(h.model->results().size(), 1000u);
    for (const auto& file : h.model->results())
        EXPECT_NE(file.name.find("file7"), std::string::npos);
}

TEST(AppModelSearch, AnAnswerToAnOlderRequestIsDropped) {
    SearchHarness h;
    h.store().upsert(record(h.docs, "alpha.txt"));
    h.store().upsert(record(h.docs, "beta.txt"));
    h.model->setQuery("alpha");
    h.model->search();
    h.model->setQuery("beta");
    h.model->search();
    // The second search does not take the first out of the queue. Both must be waiting, or the
    // answers could not be delivered in reverse order below.
    ASSERT_EQ(h.executor->pending(), 2u);
    h.executor->runLast(); // the newer search answers first
    test::deliver();
    h.executor->runFirst(); // then the older one
    test::deliver();
    ASSERT_EQ(h.model->results().size(), 1u);
    EXPECT_EQ(h.model->results()[0].name, "beta.txt");
}

TEST(AppModelSearch, NothingIsPublishedWhileMaintenanceIsOpen) {
    SearchHarness h;
    h.fill(3, h.docs);
    h.model->search();
    // Maintenance opens after the search was queued, so this covers an answer that arrives too
    // late; the search below covers one asked for while maintenance is open.
    AppModelTestAccess::maintenanceCount(*h.model) = 1;
    h.settle();
    EXPECT_TRUE(h.model->results().empty());
    h.search();
    EXPECT_EQ(h.executor->pending(), 0u);
    bool answered = false;
    h.model->quickSearch("file", 10).then([&](std::vector<LibraryRecord> found) {
        // The caller still gets an answer, an empty list, and is not left waiting.
        answered = found.empty();
    });
    h.settle();
    EXPECT_TRUE(answered);
}

TEST(AppModelSearch, QuickSearchClampsItsLimitAndKeepsAvailableFolders) {
    SearchHarness h;
    // More rows than the upper limit, so the 100 expected for a limit of 500 comes from the clamp
    // and not from running out of files. Limits of 0 and -3 are raised to 1, while 50 passes
    // unchanged.
    h.fill(150, h.docs);
    h.store().upsert(record(h.home / "Elsewhere", "file-other.txt", 20'000));
    struct Case {
        std::int64_t limit;
        std::size_t expected;
    };
    for (const auto& c : {Case{0, 1}, Case{-3, 1}, Case{50, 50}, Case{500, 100}}) {
        // Optional, so that an answer with no files can be told from no answer at all.
        std::optional<std::vector<LibraryRecord>> found;
        h.model->quickSearch("", c.limit).then([&](std::vector<LibraryRecord> files) {
            found = files;
        });
        h.settle();
        ASSERT_TRUE(found);
        // The newest record belongs to no connected folder: it is left out of the answer, and
        // takes no place of another.
        EXPECT_EQ(found->size(), c.expected) << c.limit;
        for (const LibraryRecord& file : *found)
            EXPECT_EQ(file.rootPath.str(), h.docs) << c.limit;
    }
    EXPECT_TRUE(h.model->results().empty()); // nothing was published
}

// Return opens the first match: a name holding the typed word as a word comes before a newer one
// that only holds its letters; otherwise the newest come first.
TEST(AppModelSearch, QuickSearchPutsNamesHoldingTheWordFirst) {
    SearchHarness h;
    h.store().upsert(record(h.docs, "release-notes.txt", 3'000));
    h.store().upsert(record(h.docs, "Lease agreement.pdf", 1'000));
    h.store().upsert(record(h.docs, "leaseholder.txt", 2'000));
    h.store().upsert(record(h.docs, "unreleased.md", 4'000));
    std::optional<std::vector<LibraryRecord>> found;
    h.model->quickSearch("lease", 50).then([&](std::vector<LibraryRecord> files) {
        found = files;
    });
    h.settle();
    ASSERT_TRUE(found);
    std::vector<std::string> names;
    for (const LibraryRecord& file : *found)
        names.push_back(file.name);
    // All four names hold the letters, but only in two does a word begin with them, whatever the
    // case: those lead, 2,000 before 1,000. In the other two they sit inside a word, and 4,000
    // comes before 3,000. By age alone unreleased.md would be first.
    EXPECT_EQ(names, (std::vector<std::string>{"leaseholder.txt", "Lease agreement.pdf",
                                               "unreleased.md", "release-notes.txt"}));
}

// Awaits a quick search as the Quick Search panel does and notes whether it was cancelled.
QCoro::Task<> awaitQuickSearch(AppModel* model, const std::stop_source* stop, bool* cancelled) {
    auto asking = model->quickSearch("file", 10, stop->get_token());
    try {
        co_await asking;
    } catch (const Cancelled&) {
        *cancelled = true;
    }
}

TEST(AppModelSearch, QuickSearchReportsCancellationToItsCaller) {
    SearchHarness h;
    h.fill(3, h.docs);
    std::stop_source stop;
    bool cancelled = false;
    // A QCoro task starts at once, so the quick search has been asked for before the stop is
    // requested. The returned task is dropped, and the coroutine finishes during settle().
    awaitQuickSearch(h.model.get(), &stop, &cancelled);
    stop.request_stop();
    h.settle();
    EXPECT_TRUE(cancelled);
}

TEST(AppModelSearch, AFailureEmptiesTheResultsUnlessTheLibraryChanged) {
    SearchHarness h;
    h.fill(2, h.docs);
    h.search();
    ASSERT_EQ(h.model->results().size(), 2u);
    test::breakIndex(h.dataDirectory);
    h.model->search();
    // Called after the search was queued, so its failure belongs to an earlier state of the
    // library: no message appears and the two old results stay.
    AppModelTestAccess::invalidateLibraryReads(*h.model);
    h.settle();
    EXPECT_FALSE(h.model->errorMessage());
    EXPECT_EQ(h.model->results().size(), 2u);

    // Nothing changes under this search, so its failure counts: the message is shown and the
    // results are emptied.
    h.search();
    ASSERT_TRUE(h.model->errorMessage());
    EXPECT_TRUE(h.model->errorMessage()->startsWith("Index database: "));
    EXPECT_TRUE(h.model->results().empty());
    EXPECT_FALSE(h.model->hasMoreSearchResults());
}

} // namespace
} // namespace tamrel
