#include "model/CleanupStopText.h"

#include <gtest/gtest.h>

namespace tamrel {
namespace {

const std::string kRestoreSentence = " Use the Trash in Files to restore moved files.";
const std::string kUnsavedSentence =
    " The recovery history could not be saved; use Files to inspect Trash.";

TEST(CleanupStopText, StopMessagesReadAsSentences) {
    struct Case {
        std::size_t moved;
        std::string error;
        QString shown;
    };
    const std::vector<Case> cases = {
        // Nothing moved: said so, and why in words with the path.
        {0,
         "Stopped after 0 completed moves. /home/a/x.pdf: Operation not permitted" +
             kRestoreSentence,
         "Nothing was moved to the Trash. Tamrel is not allowed to change "
         "\u201c/home/a/x.pdf\u201d."},
        {0,
         "Stopped after 0 completed moves. A selected file changed or is no longer eligible. No "
         "further files will be moved: /home/a/y.zip" +
             kRestoreSentence,
         "Nothing was moved to the Trash. A selected file changed or is no longer eligible. No "
         "further files will be moved: /home/a/y.zip."},
        // Some moved: the count stays, the reason becomes a sentence, the restore hint follows.
        {1, "Stopped after 1 completed move. /home/a/b.zip: Input/output error" + kRestoreSentence,
         QString::fromStdString("Stopped after 1 completed move. The disk could not read or write "
                                "\u201c/home/a/b.zip\u201d." +
                                kRestoreSentence)},
        {2,
         "Stopped after 2 completed moves. /media/usb/c.iso: Read-only file system" +
             kRestoreSentence,
         QString::fromStdString(
             "Stopped after 2 completed moves. \u201c/media/usb/c.iso\u201d is on "
             "a disk that cannot be changed." +
             kRestoreSentence)},
        {1, "Stopped after 1 completed move. Cleanup was cancelled." + kRestoreSentence,
         QString::fromStdString("Stopped after 1 completed move. Cleanup was cancelled." +
                                kRestoreSentence)},
        {1,
         "Stopped after 1 completed move. /d/cleanup-actions.json: No space left on device" +
             kRestoreSentence + kUnsavedSentence,
         QString::fromStdString("Stopped after 1 completed move. The disk that holds "
                                "\u201c/d/cleanup-actions.json\u201d is full." +
                                kRestoreSentence + kUnsavedSentence)},
        // An error the rules do not know keeps the system's words, closed as a sentence.
        {3, "Stopped after 3 completed moves. /e: Bad message" + kRestoreSentence,
         QString::fromStdString("Stopped after 3 completed moves. /e: Bad message." +
                                kRestoreSentence)},
        // A file name that looks like markup stays the same text.
        {0,
         "Stopped after 0 completed moves. /h/<u>x<img src=y>.pdf: Permission denied" +
             kRestoreSentence,
         "Nothing was moved to the Trash. Tamrel is not allowed to change "
         "\u201c/h/<u>x<img src=y>.pdf\u201d."},
        // Texts of another form pass as they are.
        {0, "The cleanup review expired. Review a fresh plan.",
         "The cleanup review expired. Review a fresh plan."},
        {2, "Stopped after 1 completed move. x" + kRestoreSentence,
         QString::fromStdString("Stopped after 1 completed move. x" + kRestoreSentence)},
    };
    for (const Case& test : cases)
        EXPECT_EQ(cleanupStopText(test.moved, test.error), test.shown) << test.error;
}

TEST(CleanupStopText, ARunThatMovedNothingCountsNoMoves) {
    CleanupReceipt stopped;
    stopped.error =
        "Stopped after 0 completed moves. /a: No such file or directory" + kRestoreSentence;
    EXPECT_EQ(
        cleanupRunMessages(stopped),
        (CleanupRunMessages{std::nullopt,
                            "Nothing was moved to the Trash. \u201c/a\u201d no longer exists."}));

    CleanupReceipt partly = stopped;
    partly.entries.resize(1);
    partly.error = "Stopped after 1 completed move. /b: Device or resource busy" + kRestoreSentence;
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
