/*
 * Checks matching of typed words against the beginnings of the words in a file name, and the
 * reordering of records built on it. Case is ignored, spaces, hyphens and underscores separate
 * words, and text without a word matches nothing. The reordering is a stable partition, not a
 * sort.
 */
#include "index/NameWordMatch.h"

#include <gtest/gtest.h>

namespace tamrel {
namespace {

TEST(NameWordMatch, WordsMustBeginAWordOfTheName) {
    struct Case {
        const char* name;
        const char* text;
        bool matches;
    };
    const Case cases[] = {
        {"Lease agreement.pdf", "lease", true},
        {"release-notes.txt", "lease", false},
        {"my-lease.txt", "lease", true},
        {"Leases 2024.xlsx", "lease", true}, // a word's beginning is enough
        {"Lease agreement.pdf", "agree lease", true},
        {"Lease agreement.pdf", "lease ment", false}, // every word must begin one
        {"2024_Lease.pdf", "LEASE", true},
        {"Überweisung.pdf", "überw", true},
        {"Grüße.txt", "üße", false}, // inside a word after a letter that is not ASCII
        {"notes.txt", "", false},
        {"notes.txt", "   ", false},
    };
    for (const Case& test : cases)
        EXPECT_EQ(nameHasWordsStartingWith(test.name, test.text), test.matches)
            << test.name << " / " << test.text;
}

TEST(NameWordMatch, WordMatchesComeFirstAndEachPartKeepsItsOrder) {
    std::vector<LibraryRecord> records;
    for (const char* name :
         {"release-notes.txt", "Lease agreement.pdf", "unreleased.md", "lease-2.pdf", "x.txt"}) {
        LibraryRecord record;
        record.name = name;
        record.path = std::string("/home/a/") + name;
        records.push_back(record);
    }
    // "lease" begins a word in the second and fourth names, so these move up in that order. In
    // release-notes.txt and unreleased.md it lies inside a word, so they stay behind with x.txt,
    // in their old order.
    putNameWordMatchesFirst(records, "lease");
    std::vector<std::string> names;
    for (const LibraryRecord& record : records)
        names.push_back(record.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Lease agreement.pdf", "lease-2.pdf",
                                               "release-notes.txt", "unreleased.md", "x.txt"}));
}

} // namespace
} // namespace tamrel
