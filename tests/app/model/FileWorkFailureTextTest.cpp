/*
 * Checks the sentence shown when file work fails, by throwing each kind of error and comparing the
 * text made from it. A full disk or used-up quota gets advice to free space, naming either
 * Tamrel's data or the file's own path; without a path, the data folder is assumed. Other errors
 * keep their own message.
 */
#include "model/FileWorkFailureText.h"

#include "common/SystemError.h"

#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <system_error>

namespace tamrel {
namespace {

struct FailureCase {
    const char* name;
    // Throws the error under test, so the text is made from a really caught exception.
    std::function<void()> fail;
    const char* said;
};

// The "-old" case shares this prefix as text but is a different folder, so paths must be compared
// by whole components.
const std::string kData = "/home/u/.local/share/Tamrel";

TEST(FileWorkFailureText, AFullDiskIsSaidInWordsAndAnythingElseAsThrown) {
    const FailureCase cases[] = {
        {"the journal's disk", [] { throwSystemError(kData + "/actions.json", ENOSPC); },
         "The disk that holds Tamrel\u2019s data is full. Free some space on that disk, then try "
         "again."},
        {"the allowance of the journal's disk",
         [] { throwSystemError(kData + "/.actions.json.tmp", EDQUOT); },
         "The disk that holds Tamrel\u2019s data is full. Free some space on that disk, then try "
         "again."},
        {"no path named",
         [] { throw std::system_error(ENOSPC, std::generic_category(), "journal"); },
         "The disk that holds Tamrel\u2019s data is full. Free some space on that disk, then try "
         "again."},
        {"a file's own disk", [] { throwSystemError("/media/u/Stick/Photos/a.jpg", ENOSPC); },
         "The disk that holds \u201c/media/u/Stick/Photos/a.jpg\u201d is full. Free some space on "
         "that disk, then try again."},
        {"a folder beside the data folder",
         [] { throwSystemError(kData + "-old/actions.json", ENOSPC); },
         "The disk that holds \u201c/home/u/.local/share/Tamrel-old/actions.json\u201d is full. "
         "Free some space on that disk, then try again."},
        {"another system error", [] { throwSystemError(kData + "/actions.json", EIO); },
         "/home/u/.local/share/Tamrel/actions.json: Input/output error"},
        {"a refusal", [] { throw std::runtime_error("No restorable action was found."); },
         "No restorable action was found."},
    };
    for (const FailureCase& test : cases) {
        SCOPED_TRACE(test.name);
        try {
            test.fail();
            // Reached when fail() returns normally; without it such a case would pass unnoticed.
            ADD_FAILURE() << "nothing was thrown";
        } catch (const std::exception& error) {
            EXPECT_EQ(fileWorkFailureText(error, kData).toStdString(), test.said);
        }
    }
}

} // namespace
} // namespace tamrel
