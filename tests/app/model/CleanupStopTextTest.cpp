#include "model/CleanupStopText.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace tamrel {
namespace {

const std::string kRestoreSentence = " Use the Trash in Files to restore moved files.";
const std::string kUnsavedSentence =
    " The recovery history could not be saved; use Files to inspect Trash.";

// A receipt of a run that stopped after `moved` moves; its error text is what the journal keeps
// beside the stop and is never read back.
CleanupReceipt stoppedReceipt(std::size_t moved, CleanupStop stop,
                              std::string error = "(written by the run)") {
    CleanupReceipt receipt;
    receipt.entries.resize(moved);
    receipt.error = std::move(error);
    receipt.stop = std::move(stop);
    return receipt;
}

TEST(CleanupStopText, StopMessagesReadAsSentences) {
    struct Case {
        std::size_t moved;
        CleanupStop stop;
        QString shown;
    };
    const std::vector<Case> cases = {
        // Nothing moved: said so, and why in words with the path.
        {0,
         {"Operation not permitted", "/home/a/x.pdf", EPERM},
         "Nothing was moved to the Trash. Tamrel is not allowed to change "
         "\u201c/home/a/x.pdf\u201d."},
        {0,
         {"A selected file changed or is no longer eligible. No further files will be moved: "
          "/home/a/y.zip"},
         "Nothing was moved to the Trash. A selected file changed or is no longer eligible. No "
         "further files will be moved: /home/a/y.zip."},
        // Some moved: the count stays, the reason becomes a sentence, the restore hint follows.
        {1,
         {"Input/output error", "/home/a/b.zip", EIO},
         QString::fromStdString("Stopped after 1 completed move. The disk could not read or write "
                                "\u201c/home/a/b.zip\u201d." +
                                kRestoreSentence)},
        {2,
         {"Read-only file system", "/media/usb/c.iso", EROFS},
         QString::fromStdString(
             "Stopped after 2 completed moves. \u201c/media/usb/c.iso\u201d is on "
             "a disk that cannot be changed." +
             kRestoreSentence)},
        {1,
         {"Cleanup was cancelled."},
         QString::fromStdString("Stopped after 1 completed move. Cleanup was cancelled." +
                                kRestoreSentence)},
        {1,
         {"No space left on device", "/d/cleanup-actions.json", ENOSPC, true},
         QString::fromStdString("Stopped after 1 completed move. The disk that holds "
                                "\u201c/d/cleanup-actions.json\u201d is full." +
                                kRestoreSentence + kUnsavedSentence)},
        // An error the rules do not know keeps the system's words, closed as a sentence.
        {3,
         {"Bad message", "/e", EBADMSG},
         QString::fromStdString("Stopped after 3 completed moves. /e: Bad message." +
                                kRestoreSentence)},
        // A file name that looks like markup stays the same text.
        {0,
         {"Permission denied", "/h/<u>x<img src=y>.pdf", EACCES},
         "Nothing was moved to the Trash. Tamrel is not allowed to change "
         "\u201c/h/<u>x<img src=y>.pdf\u201d."},
        // The platform's text in another language: the words come from the error number.
        {1,
         {"Keine Berechtigung", "/home/a/z.iso", EACCES},
         QString::fromStdString("Stopped after 1 completed move. Tamrel is not allowed to change "
                                "\u201c/home/a/z.iso\u201d." +
                                kRestoreSentence)},
        // A path ending in what looks like the platform's text is still only a path.
        {0,
         {"Input/output error", "/home/a/b: Permission denied", EIO},
         "Nothing was moved to the Trash. The disk could not read or write "
         "\u201c/home/a/b: Permission denied\u201d."},
    };
    for (const Case& test : cases)
        EXPECT_EQ(cleanupStopText(stoppedReceipt(test.moved, test.stop)), test.shown)
            << test.stop.reason;
}

TEST(CleanupStopText, AReceiptWithoutStopDataShowsItsErrorAsWritten) {
    CleanupReceipt older;
    older.entries.resize(1);
    older.error = "Stopped after 1 completed move. /a: Keine Berechtigung" + kRestoreSentence;
    EXPECT_EQ(cleanupStopText(older), QString::fromStdString(*older.error));
    EXPECT_EQ(cleanupStopText(CleanupReceipt{}), QString());
}

TEST(CleanupStopText, ARunThatMovedNothingCountsNoMoves) {
    // The error text in another language, as a run under another locale writes it.
    const CleanupReceipt stopped =
        stoppedReceipt(0, {"Datei oder Verzeichnis nicht gefunden", "/a", ENOENT},
                       "Stopped after 0 completed moves. /a: Datei oder Verzeichnis nicht "
                       "gefunden" +
                           kRestoreSentence);
    EXPECT_EQ(
        cleanupRunMessages(stopped),
        (CleanupRunMessages{std::nullopt,
                            "Nothing was moved to the Trash. \u201c/a\u201d no longer exists."}));

    const CleanupReceipt partly =
        stoppedReceipt(1, {"Ger\xc3\xa4t oder Ressource belegt", "/b", EBUSY},
                       "Stopped after 1 completed move. /b: Ger\xc3\xa4t oder Ressource belegt" +
                           kRestoreSentence);
    EXPECT_EQ(
        cleanupRunMessages(partly),
        (CleanupRunMessages{
            "1 item moved to Trash. Space stays occupied until Trash is emptied.",
            QString::fromStdString("Stopped after 1 completed move. \u201c/b\u201d is in use." +
                                   kRestoreSentence)}));

    CleanupReceipt complete;
    complete.entries.resize(2);
    EXPECT_EQ(
        cleanupRunMessages(complete),
        (CleanupRunMessages{"2 items moved to Trash. Space stays occupied until Trash is emptied.",
                            std::nullopt}));
}

} // namespace
} // namespace tamrel
