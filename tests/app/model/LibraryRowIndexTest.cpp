/*
 * Checks the index that leads from a row id to its date and its record in the sorted library. A
 * plain map serves as the reference: random edits go to the map and to lists of removed and added
 * rows, the index is updated from those lists, and both must then agree. The library is rebuilt
 * from the map before each update, since the index finds its records in that list.
 */
#include "model/LibraryRowIndex.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>

namespace tamrel {
namespace {

LibraryRecord recordOf(std::int64_t rowid, Date modified) {
    LibraryRecord record;
    record.rowid = rowid;
    record.modifiedAt = modified;
    record.path = "/r/" + std::to_string(rowid);
    return record;
}

SharedLibrary libraryOf(const std::map<std::int64_t, Date>& rows) {
    std::vector<LibraryRecord> records;
    for (const auto& [rowid, date] : rows)
        records.push_back(recordOf(rowid, date));
    // The map yields rows by id, whereas the list is ordered by inLibraryOrder, so the records are
    // sorted first.
    std::sort(records.begin(), records.end(),
              [](const LibraryRecord& a, const LibraryRecord& b) { return inLibraryOrder(a, b); });
    return std::make_shared<const LibraryList>(std::move(records));
}

// A failed ASSERT leaves only this helper, not the calling test, so later rounds still run.
void expectIndexes(const LibraryRowIndex& index, const std::map<std::int64_t, Date>& rows,
                   std::int64_t highest) {
    ASSERT_EQ(index.size(), rows.size());
    for (const auto& [rowid, date] : rows) {
        ASSERT_EQ(index.dateOf(rowid), date) << rowid;
        const LibraryRecord* record = index.find(rowid);
        ASSERT_NE(record, nullptr) << rowid;
        EXPECT_EQ(record->rowid, rowid);
    }
    // Absent rows are sampled at every seventh id to keep the check cheap, from 0 to just past the
    // highest id in use.
    for (std::int64_t rowid = 0; rowid <= highest + 2; rowid += 7) {
        if (!rows.contains(rowid)) {
            ASSERT_FALSE(index.dateOf(rowid)) << rowid;
        }
    }
}

// Rows come and go across many blocks (below the first row, above the last, inside, and a
// whole block's worth), and the updated index always answers as one built afresh.
TEST(LibraryRowIndex, AnUpdatedIndexAnswersAsOneBuiltAfresh) {
    // The fixed seed makes every run repeat the same edits.
    std::mt19937 random(3);
    std::map<std::int64_t, Date> rows;
    // About four fifths of the ids from 100 to 29999 are filled. Edits draw from 1 to 32000, so
    // rows also appear below the first and above the last.
    for (std::int64_t rowid = 100; rowid < 30000; ++rowid)
        if (random() % 5 != 0)
            rows[rowid] = static_cast<Date>(random() % 500);
    auto files = libraryOf(rows);
    LibraryRowIndex index(files);
    expectIndexes(index, rows, 30000);

    for (int round = 0; round < 6; ++round) {
        std::vector<std::int64_t> removed;
        std::vector<LibraryRowIndex::Entry> added;
        // Round 4 makes 12000 edits, enough to change many blocks at once; the other rounds make 1
        // to 50.
        const int edits = round == 4 ? 12000 : 1 + static_cast<int>(random() % 50);
        std::set<std::int64_t> touched; // each row changes once per update
        for (int edit = 0; edit < edits; ++edit) {
            const std::int64_t rowid = static_cast<std::int64_t>(random() % 32000) + 1;
            if (!touched.insert(rowid).second)
                continue;
            if (random() % 3 == 0) {
                if (rows.erase(rowid) > 0)
                    removed.push_back(rowid);
                continue;
            }
            // A row that changes its date is listed as both removed and added, so the old entry
            // goes and the new one takes its place.
            if (rows.contains(rowid))
                removed.push_back(rowid);
            rows[rowid] = static_cast<Date>(random() % 500);
            added.emplace_back(rowid, rows[rowid]);
        }
        files = libraryOf(rows);
        index = index.updated(files, removed, added);
        expectIndexes(index, rows, 32000);
    }
}

TEST(LibraryRowIndex, AnEmptyIndexTakesItsFirstRows) {
    std::map<std::int64_t, Date> rows{{5, 1.0}, {9, 2.0}};
    const LibraryRowIndex empty(libraryOf({}));
    EXPECT_EQ(empty.find(5), nullptr);
    // The added rows come with 9 before 5, so updated() may not rely on their being sorted.
    const auto index = empty.updated(libraryOf(rows), {}, {{9, 2.0}, {5, 1.0}});
    expectIndexes(index, rows, 10);
}

} // namespace
} // namespace tamrel
