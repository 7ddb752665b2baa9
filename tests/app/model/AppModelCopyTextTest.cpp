/*
 * Checks copying the indexed text of chosen files: the message shown, what reaches the clipboard,
 * and when a copy is refused or abandoned. A typical test stores records, publishes them by a
 * refresh, starts a copy and settles the harness so the queued work runs. Publishing must come
 * before the copy, which takes only records of the published library. The clock is advanced by
 * hand, so no test waits for the notice to hide.
 */
#include "common/Encoding.h"
#include "model/PosixFolderAccess.h"
#include "support/AppModelTestAccess.h"
#include "support/ModelHarness.h"

#include <gtest/gtest.h>

namespace tamrel {
namespace {

using test::ModelHarness;
using test::record;

struct CopyHarness : ModelHarness {
    std::string docs;
    CopyHarness() {
        docs = home.createFolder("Docs");
        // Written before open(), so the model starts with Docs already connected. The bookmark is
        // made from the real folder and stored as base64 text.
        writePreferences(R"({"roots":[{"path":")" + docs + R"(","available":true,"bookmark":")" +
                         base64Encode(PosixFolderAccess().makeBookmark(docs)) +
                         R"("}],"spaces":[],"searches":[],"exclusions":"","appearance":"light",)"
                         R"("developerMode":false,"shortcutChoice":"disabled"})");
        open();
    }
    // Writes to the store only; the published library lacks the file until publish() is called.
    FileRecord add(const std::string& name, std::string content) {
        auto file = record(docs, name, 1, std::move(content));
        AppModelTestAccess::store(*model)->upsert(file);
        return file;
    }
    void publish() {
        model->refresh();
        settle();
    }
    // Turns a missing message into visible text, so a failed comparison prints something readable.
    QString message() const { return model->copyTextMessage().value_or("<none>"); }
};

TEST(AppModelCopyText, ReportsWhatWasCopied) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        QString expected;
        // Without a value the clipboard is not compared; it does not mean that nothing was
        // written.
        std::optional<std::string> pasted;
    };
    // Blanks alone count as no readable text. In the limit case the two texts of 1,500,000 bytes
    // are counted as copied, and the third is skipped though it holds one byte.
    const std::vector<Case> cases = {
        {"one file", {{"a.txt", "hello"}}, "Text copied from 1 file.", "hello"},
        {"one without text",
         {{"a.txt", "hello"}, {"b.txt", "  "}},
         "Text copied from 1 file. 1 skipped because no readable text was found.",
         std::nullopt},
        {"over the limit",
         {{"a.txt", std::string(1'500'000, 'a')},
          {"b.txt", std::string(1'500'000, 'b')},
          {"c.txt", "c"}},
         "Text copied from 2 files. 1 skipped; choose fewer files to copy more.",
         std::nullopt},
        {"nothing readable",
         {{"a.txt", ""}},
         "No readable text yet. Wait for scanning to finish, or choose a different file.",
         std::nullopt},
    };
    for (const auto& c : cases) {
        // A new harness for each case keeps records and clipboard contents from carrying over.
        CopyHarness h;
        std::vector<FileRecord> chosen;
        for (const auto& [name, content] : c.files)
            chosen.push_back(h.add(name, content));
        h.publish();
        h.model->copyIndexedText(chosen);
        // The flag is up as soon as the call returns, while the work itself waits for settle().
        EXPECT_TRUE(h.model->isCopyingText()) << c.name;
        h.settle();
        EXPECT_FALSE(h.model->isCopyingText()) << c.name;
        EXPECT_EQ(h.message(), c.expected) << c.name;
        if (c.pasted) {
            EXPECT_EQ(h.clipboard->contents, c.pasted) << c.name;
        }
    }
}

TEST(AppModelCopyText, CopiesOnlyRecordsOfThePublishedLibrary) {
    CopyHarness h;
    h.publish();
    // This record is built but never stored, so the published library does not know it and its
    // text must not be copied.
    h.model->copyIndexedText({record(h.docs, "unknown.txt", 1, "text")});
    h.settle();
    EXPECT_EQ(h.message(),
              "No readable text yet. Wait for scanning to finish, or choose a different file.");
    EXPECT_EQ(h.clipboard->writes, 0);
}

TEST(AppModelCopyText, ARefusedClipboardIsReported) {
    CopyHarness h;
    auto file = h.add("a.txt", "hello");
    h.publish();
    // Refused only at the last step: the text is found, but the clipboard does not take it.
    h.clipboard->refuses = true;
    h.model->copyIndexedText({file});
    h.settle();
    EXPECT_EQ(h.message(), "Couldn\u2019t copy text. Please try again.");
}

TEST(AppModelCopyText, TheNoticeHidesAfterFiveSecondsOfItsOwnCopy) {
    CopyHarness h;
    auto file = h.add("a.txt", "hello");
    h.publish();
    h.model->copyIndexedText({file});
    h.model->copyIndexedText({file}); // ignored: a copy is being assembled
    h.settle();
    EXPECT_EQ(h.clipboard->writes, 1);
    // With the first notice shown at 0 seconds, the second copy comes at 3 and is due to hide at
    // 8. The checks fall at 5.5, after the first timer has ended at 5, and at 8.
    h.clock->advance(3);
    h.settle();
    h.model->copyIndexedText({file}); // a second copy within the first notice
    // Starting a copy removes the earlier notice at once, before the new result is known.
    EXPECT_FALSE(h.model->copyTextMessage());
    h.settle();
    h.clock->advance(2.5); // the first timer ends and must leave the second message alone
    h.settle();
    EXPECT_EQ(h.message(), "Text copied from 1 file.");
    h.clock->advance(2.5); // five seconds after the second copy
    h.settle();
    EXPECT_FALSE(h.model->copyTextMessage());
}

TEST(AppModelCopyText, ALibraryChangeOrMaintenanceAbandonsTheCopySilently) {
    CopyHarness h;
    auto file = h.add("a.txt", "hello");
    h.publish();
    h.model->copyIndexedText({file});
    // Falls between the start of the copy and its queued work, so the copy is dropped with neither
    // a message nor a clipboard write.
    AppModelTestAccess::invalidateLibraryReads(*h.model);
    h.settle();
    EXPECT_FALSE(h.model->isCopyingText());
    EXPECT_FALSE(h.model->copyTextMessage());
    EXPECT_EQ(h.clipboard->writes, 0);

    // During maintenance the copy does not even start: the flag stays down and nothing is queued.
    AppModelTestAccess::maintenanceCount(*h.model) = 1;
    h.model->copyIndexedText({file});
    EXPECT_FALSE(h.model->isCopyingText());
    EXPECT_EQ(h.executor->pending(), 0u);
}

} // namespace
} // namespace tamrel
