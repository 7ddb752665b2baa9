/*
 * Checks that what an AppModel publishes agrees with the store behind it, for single texts,
 * evidence searches and the library list. A test writes rows straight into the store, refreshes
 * the model, and compares its answers with the rows it wrote or with a plain full read.
 * TextHarness turns the asynchronous calls into plain ones: it starts the call, settles the
 * pending work and returns what the continuation captured. Rows written to the store have to be
 * followed by a refresh before a test looks at the published list.
 */
#include "common/Cancelled.h"
#include "index/EvidenceRetriever.h"
#include "support/AppModelTestAccess.h"
#include "support/ModelHarness.h"

#include <gtest/gtest.h>

namespace tamrel {
namespace {

using test::record;

// A model over two connected folders and one folder that is not connected.
struct TextHarness : test::ModelHarness {
    // Both members are initialised before the constructor body runs, so the folders exist and the
    // two roots are connected by the time open() builds the model.
    std::vector<std::string> roots = connect({"Docs", "Notes"});
    std::string elsewhere = home.createFolder("Elsewhere");

    TextHarness() { open(); }
    void refresh() {
        model->refresh();
        settle();
    }
    // The continuation writes into a local by reference, so settle() has to run it before this
    // returns. An empty optional stands for a path without stored text, which differs from a
    // stored empty text.
    std::optional<std::string> text(const std::string& path) {
        std::optional<std::string> read;
        model->readText(path).then([&](std::optional<std::string> value) { read = value; });
        settle();
        return read;
    }
    // Works like text(): the hits are moved out of the continuation during settle(). A question
    // without hits gives an empty list.
    std::vector<EvidenceCitation> evidence(const QString& question) {
        std::vector<EvidenceCitation> found;
        model->findEvidence(question).then(
            [&](std::vector<EvidenceCitation> value) { found = std::move(value); });
        settle();
        return found;
    }
    // The published library as full records, text included, in library order.
    std::vector<FileRecord> fullLibrary() {
        // Joins the published rows, which carry a text length but not the text, with the text held
        // in the store. A row without text gets an empty string.
        std::vector<FileRecord> full;
        for (const auto& file : *model->files())
            full.push_back(file.toFileRecord(store().text(file.path).value_or("")));
        return full;
    }
};

TEST(AppModelText, TextReadOnDemandEqualsTheStoredText) {
    TextHarness h;
    // The samples cover an empty text, plain ASCII, a line break with multi-byte characters, and a
    // text of 200,000 characters.
    const std::vector<std::string> texts = {"", "one line", "zwei\nZeilen ✓ — ünïcödé",
                                            std::string(200'000, 'a')};
    for (std::size_t i = 0; i < texts.size(); ++i)
        h.store().upsert(record(h.roots[0], "f" + std::to_string(i) + ".txt", 100, texts[i]));
    h.refresh();
    ASSERT_EQ(h.model->files()->size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string path = h.roots[0] + "/f" + std::to_string(i) + ".txt";
        EXPECT_EQ(h.text(path), texts[i]) << path;
        const auto* published = h.model->files()->findRecord(100, path);
        ASSERT_NE(published, nullptr);
        // The length is in code points, not bytes, which differ for the third sample with its
        // umlauts and dashes.
        EXPECT_EQ(published->textLength, codePointCount(texts[i]));
        EXPECT_EQ(published->hasText(), !texts[i].empty());
    }
    // A file that was never stored gives no value, while f0.txt above gives an empty text. The
    // count is three because f0.txt has nothing to index.
    EXPECT_EQ(h.text(h.roots[0] + "/missing.txt"), std::nullopt);
    EXPECT_EQ(h.model->indexedTextCount(), 3);
}

TEST(AppModelText, EvidenceOverTheCursorEqualsEvidenceOverTheFullRecords) {
    TextHarness h;
    std::vector<FileRecord> records;
    for (int i = 0; i < 60; ++i) {
        // Equal dates in runs of four, so the order among ties (by path) matters too.
        std::string body = "Meeting notes " + std::to_string(i) + ": the budget for Q" +
                           std::to_string(i % 4) + ".";
        if (i % 3 == 0)
            body += " Invoice from the client Ørsted, paid in full.";
        // This comes last so that it also wipes the invoice sentence: number 21 is divisible by 3
        // and by 7 and ends up without text.
        if (i % 7 == 0)
            body = "";
        records.push_back(
            record(h.roots[i % 2], "n" + std::to_string(i) + ".txt", 1000 + (i / 4) * 10, body));
    }
    // Not in the library: a folder that is not connected (the refresh purges it).
    records.push_back(record(h.elsewhere, "stray.txt", 5000, "budget invoice client"));
    h.store().upsert(records);
    h.refresh();
    // 61 records were stored; the stray one under the unconnected folder is gone after the
    // refresh.
    ASSERT_EQ(h.model->files()->size(), 60u);

    const auto full = h.fullLibrary();
    for (const QString& question :
         {QStringLiteral("budget"), QStringLiteral("invoice client"), QStringLiteral("ørsted"),
          QStringLiteral("Q3 budget"), QStringLiteral("nothing matches this"), QStringLiteral("a"),
          QStringLiteral("")}) {
        // The expected answer comes from the retriever run over complete records in memory, so a
        // difference can come from how the model feeds it rows, not from the ranking rules.
        const auto expected = EvidenceRetriever::answer(question.toStdString(), full);
        const auto found = h.evidence(question);
        ASSERT_EQ(found.size(), expected.size()) << question.toStdString();
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].id(), expected[i].id()) << question.toStdString();
            EXPECT_EQ(found[i].file, expected[i].file);
        }
    }
    // Of the 60 bodies 51 mention the budget, as nine are blank, so this search reaches the cap.
    // It also shows that the loop above did not merely compare empty lists.
    EXPECT_EQ(h.evidence(QStringLiteral("budget")).size(), EvidenceRetriever::kMaximumCitations);
}

// The result goes out through the pointer because the caller drops the task. The flag and the
// model therefore have to outlive the settle() that finishes the search.
QCoro::Task<> awaitEvidence(AppModel* model, std::stop_token stop, bool* cancelled) {
    try {
        auto finding = model->findEvidence(QStringLiteral("budget"), stop);
        co_await finding;
    } catch (const Cancelled&) {
        *cancelled = true;
    }
}

TEST(AppModelText, ACancelledEvidenceSearchThrowsCancelled) {
    TextHarness h;
    h.store().upsert(record(h.roots[0], "a.txt", 1, "budget"));
    h.refresh();
    std::stop_source stop;
    // The stop is requested before the search begins, so the token is already stopped when
    // findEvidence receives it.
    stop.request_stop();
    bool cancelled = false;
    awaitEvidence(h.model.get(), stop.get_token(), &cancelled);
    h.settle();
    EXPECT_TRUE(cancelled);
}

TEST(AppModelText, ARefreshReadsOnlyTheChangedRowsAndSharesTheRest) {
    TextHarness h;
    std::vector<FileRecord> records;
    for (int i = 0; i < 5000; ++i)
        records.push_back(record(h.roots[0], "f" + std::to_string(i) + ".txt", 1000 + i));
    h.store().upsert(records);
    h.refresh();
    // Holding the old list keeps its chunks alive for the comparison after the edits.
    const SharedLibrary before = h.model->files();
    ASSERT_EQ(before->size(), 5000u);

    // Nothing changed: the same list stays published.
    h.refresh();
    EXPECT_EQ(h.model->files(), before);

    // Path and date stay the same, so the record keeps its place in the order and just its row
    // differs.
    auto changed = records[2500];
    changed.content = "now with text";
    h.store().upsert(changed);
    h.store().remove({records[10].path});
    h.refresh();
    const SharedLibrary after = h.model->files();
    ASSERT_EQ(after->size(), 4999u);
    EXPECT_EQ(after->findRecord(changed.modifiedAt, changed.path)->textLength, 13u);
    EXPECT_EQ(after->findRecord(records[10].modifiedAt, records[10].path), nullptr);
    std::size_t shared = 0;
    // Looks up the new list's chunks in the old one. The edits are far apart, at f10 and f2500, so
    // up to two chunks may be missing from the old list.
    for (const auto& chunk : after->chunks())
        shared += std::count(before->chunks().begin(), before->chunks().end(), chunk);
    EXPECT_GE(shared, after->chunks().size() - 2); // only the two edited chunks were copied
    // And it is exactly what a full read gives.
    std::vector<std::string> expected;
    for (const auto& record : h.store().allFiles())
        expected.push_back(record.path);
    std::vector<std::string> published;
    for (const auto& record : *after)
        published.push_back(record.path);
    // Compares the sequences, not just the sets, so a row patched in at the wrong place fails too.
    EXPECT_EQ(published, expected);
}

} // namespace
} // namespace tamrel
