#include "platform/JournalFile.h"

#include "common/AtomicFile.h"
#include "common/Json.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <system_error>

namespace tamrel::test {
namespace {

ino_t journalInode(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_ino;
}

// A change that could not be appended stays only in memory: the change after it writes the
// journal whole, whether the failed write left nothing or a whole line that was never flushed, so
// a shorter line can never stand in the file for the longer one the disk refused.
TEST(JournalFile, AChangeThatCouldNotBeWrittenMakesTheNextOneWriteTheJournalWhole) {
    struct Case {
        const char* name;
        bool writtenBeforeFailing; // the line reached the file, its flush failed
    };
    for (const Case& test : {Case{"nothing written", false}, Case{"written, not flushed", true}}) {
        SCOPED_TRACE(test.name);
        TempDir dir;
        const std::string path = dir / "journal.json";
        bool failNext = false;
        JournalFile file(path, [&](std::string_view, const std::function<void()>& write) {
            if (std::exchange(failNext, false)) {
                if (test.writtenBeforeFailing)
                    write();
                throw std::system_error(ENOSPC, std::generic_category(), "journal");
            }
            write();
        });
        // In memory: the records, and every change made since, recorded or not.
        std::string inMemory = "[]";
        const auto whole = [&] { return inMemory; };
        file.replace(inMemory);
        ASSERT_TRUE(file.read(1 << 20));

        inMemory += "\n{\"moving\":1}";
        file.append("{\"moving\":1}", whole);
        inMemory += "\n{\"moved\":1}";
        failNext = true;
        EXPECT_THROW(file.append("{\"moved\":1}", whole), std::system_error);
        EXPECT_EQ(readFile(path), "[]\n{\"moving\":1}") << "the refused line was not cut off";

        inMemory += "\n{\"stopped\":1}";
        file.append("{\"stopped\":1}", whole);
        EXPECT_EQ(readFile(path), inMemory);
        // Written whole once, the journal takes appended lines again.
        const ino_t written = journalInode(path);
        inMemory += "\n{\"begin\":2}";
        file.append("{\"begin\":2}", whole);
        EXPECT_EQ(readFile(path), inMemory);
        EXPECT_EQ(journalInode(path), written);
    }
}

} // namespace
} // namespace tamrel::test
