// The action journal over a long life: recording a move never rewrites the history, a long history
// is kept aside under a dated name instead of being called damaged, a quit stops a run between
// files, and a move a stopped process left open is settled from where the file is.

#include "ActionTestFixture.h"
#include "actions/ActionJournal.h"
#include "common/AtomicFile.h"
#include "common/Json.h"
#include "platform/DamagedFile.h"
#include "support/FailingJournalWrites.h"

#include <algorithm>
#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace tamrel::test {
namespace {

// A receipt of one trashed file that an earlier run recorded.
ActionReceipt earlierReceipt(std::size_t n, const std::string& title = "Move 1 file to Trash") {
    char id[37];
    std::snprintf(id, sizeof id, "%08zX-0000-4000-8000-000000000000", n);
    ActionReceipt receipt{id, title, 1000.0 + static_cast<double>(n), {}, false, std::nullopt};
    receipt.entries.push_back(
        ActionEntry{"/home/u/old-" + std::to_string(n) + ".txt",
                    "/home/u/.local/share/Trash/files/old.txt", FileOperation::trash,
                    FileSnapshot{5, 100, 7 + n, 2049, std::string(64, 'a')}, false, std::nullopt});
    return receipt;
}

ino_t recoveryInode(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_ino;
}

// The names in `folder` that begin with `prefix`.
std::vector<std::string> recoveryNamesStarting(const std::string& folder,
                                               const std::string& prefix) {
    std::vector<std::string> names;
    if (DIR* listing = ::opendir(folder.c_str())) {
        while (const dirent* item = ::readdir(listing))
            if (std::string name = item->d_name; name.starts_with(prefix))
                names.push_back(name);
        ::closedir(listing);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class JournalRecoveryTest : public ActionTest {
protected:
    void writeEarlierJournal(const std::vector<ActionReceipt>& receipts) {
        createDirectories(paths::parent(journal));
        writeFileAtomically(journal, Json(receipts).dump());
    }

    // The journal with `lines` appended, as a run that was cut off leaves it.
    void appendLines(const std::vector<Json>& lines) {
        std::string text = readFile(journal);
        for (const Json& line : lines)
            text += "\n" + line.dump();
        writeFileAtomically(journal, text);
    }
};

// Recording each moved file appends to the journal: the history before it is never written
// again, however long it is.
TEST_F(JournalRecoveryTest, RecordingMovesNeverRewritesALongHistory) {
    std::vector<ActionReceipt> earlier;
    for (std::size_t n = 0; n < 2000; ++n)
        earlier.push_back(earlierReceipt(n));
    writeEarlierJournal(earlier);
    const ino_t before = recoveryInode(journal);
    const std::string history = readFile(journal);

    auto service = makeService();
    ActionPlan plan = service->plan(
        records({file("a.txt", "alpha"), file("b.txt", "bravo"), file("c.txt", "charlie")}),
        FileOperation::trash, std::nullopt, roots());
    ActionReceipt receipt = service->execute(plan, plan.id, roots());
    ASSERT_EQ(receipt.entries.size(), 3u);
    service->undo(receipt.id, roots());

    EXPECT_EQ(recoveryInode(journal), before) << "the journal was written whole";
    EXPECT_TRUE(readFile(journal).starts_with(history));
    std::vector<ActionReceipt> reread = makeService()->history();
    ASSERT_EQ(reread.size(), 2001u);
    EXPECT_EQ(reread.front().id, receipt.id);
    EXPECT_TRUE(reread.front().undone);
    EXPECT_EQ(reread.back(), earlier.front());
}

// A long history is kept whole under a dated name, never called damaged; its newest receipts go
// on in the journal, so recent actions can still be undone. One too long to read at all is kept
// aside unread. (Small limits here; the application's are 64 MiB, 8 MiB kept, 256 MiB read.)
TEST_F(JournalRecoveryTest, ALongHistoryIsKeptAsideUnderADatedNameWithItsNewestReceiptsGoingOn) {
    FileActionJournalOptions small;
    small.limits = {.read = 64u << 10, .archiveAbove = 16u << 10, .keptAfterArchive = 4u << 10};
    for (const std::size_t count : {std::size_t{100}, std::size_t{200}}) {
        SCOPED_TRACE(count);
        std::filesystem::remove_all(paths::parent(journal));
        std::vector<ActionReceipt> earlier;
        for (std::size_t n = 0; n < count; ++n)
            earlier.push_back(earlierReceipt(n));
        writeEarlierJournal(earlier);
        const bool readable = readFile(journal).size() <= small.limits.read;
        ASSERT_EQ(readable, count == 100);

        FileActionService service(FileActionService::Deferred{}, journal, clockFunctions(), small);
        const FileActionJournalOpening opening = service.open();
        ASSERT_TRUE(opening.archivedAs);
        EXPECT_FALSE(opening.keptAsDamaged);
        const std::string archived = paths::lastComponent(*opening.archivedAs);
        EXPECT_TRUE(archived.starts_with("actions-2")) << archived;
        EXPECT_EQ(recoveryNamesStarting(paths::parent(journal), "actions-"),
                  std::vector<std::string>{archived});
        EXPECT_EQ(ActionJournal::read(*opening.archivedAs), earlier);

        const std::vector<ActionReceipt> kept = service.history();
        if (!readable) {
            EXPECT_TRUE(kept.empty());
            continue;
        }
        ASSERT_GT(kept.size(), 3u);
        EXPECT_LT(kept.size(), 20u);
        EXPECT_EQ(kept.front(), earlier.back());
        EXPECT_EQ(kept.back(), earlier[count - kept.size()]);
        EXPECT_LE(readFile(journal).size(), small.limits.keptAfterArchive);
        EXPECT_EQ(makeService()->history(), kept);
    }
}

// Tamrel quits during a run: the file being moved is finished, no other is touched, and the
// receipt says how far the run got.
TEST_F(JournalRecoveryTest, AQuitStopsARunBetweenFiles) {
    auto service = makeService();
    const std::vector<std::string> files{file("a.txt", "alpha"), file("b.txt", "bravo"),
                                         file("c.txt", "charlie")};
    ActionPlan plan = service->plan(records(files), FileOperation::trash, std::nullopt, roots());
    std::stop_source quitting;
    service->setHooks({.afterMove = [&](const PlannedFileAction& item, const std::string&) {
        if (item.sourcePath == files[1])
            quitting.request_stop();
    }});
    ActionReceipt receipt = service->execute(plan, plan.id, roots(), quitting.get_token());
    ASSERT_EQ(receipt.entries.size(), 2u);
    EXPECT_EQ(receipt.error,
              "Stopped after 2 completed file actions: Tamrel quit before the plan was finished.");
    EXPECT_TRUE(exists(files[2]));
    EXPECT_EQ(makeService()->history(), std::vector<ActionReceipt>{receipt});
}

// A move whose intent is on disk but whose outcome is not (the process was killed in between):
// the next opening looks for the file and records the run as it really went.
TEST_F(JournalRecoveryTest, AMoveLeftOpenIsSettledFromWhereTheFileIs) {
    enum class Found { atDestination, atOrigin, atBoth, nowhere };
    struct Case {
        const char* name;
        Found found;
        std::size_t entries;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"moved", Found::atDestination, 2,
         "Stopped after 2 completed file actions: Tamrel stopped before the plan was finished."},
        {"not moved", Found::atOrigin, 1,
         "Stopped after 1 completed file actions: Tamrel stopped before the plan was finished."},
        {"linked at both names", Found::atBoth, 1,
         "Stopped after 1 completed file actions: Tamrel stopped before the plan was finished."},
        {"gone", Found::nowhere, 1, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::filesystem::remove_all(dir / "data");
        std::filesystem::remove_all(xdgDataHome + "/Trash");
        const std::string a = file("a.txt", "alpha");
        const std::string b = file("b.txt", "bravo");
        const std::string c = file("c.txt", "charlie");
        ActionPlan plan;
        ActionReceipt first;
        {
            // A run of three that records its first file, then its intent for the second.
            auto service = makeService();
            plan = service->plan(records({a, b, c}), FileOperation::trash, std::nullopt, roots());
            service->setHooks({.beforeMove = [&](const PlannedFileAction& item) {
                if (item.sourcePath == b)
                    throw std::runtime_error("cut off");
            }});
            first = service->execute(plan, plan.id, roots());
        }
        // Rewind to what a kill after the second intent leaves: no stop line, an open intent.
        Json receiptJson = first;
        receiptJson.erase("error");
        const std::string destination = trashFiles + "/b.txt";
        Json intent = first.entries[0];
        intent["originalPath"] = b;
        intent["currentPath"] = destination;
        intent["snapshot"] = plan.items[1].snapshot;
        writeFileAtomically(journal, "[]");
        appendLines({Json{{"begin", Json{{"receipt", Json{{"id", first.id},
                                                          {"title", first.title},
                                                          {"date", receiptJson["date"]},
                                                          {"entries", Json::array()},
                                                          {"undone", false}}},
                                         {"items", 3}}}},
                     Json{{"moved", Json{{"id", first.id}, {"entry", first.entries[0]}}}},
                     Json{{"moving", Json{{"id", first.id}, {"entry", intent}}}}});
        dir.createFile("xdg/Trash/info/b.txt.trashinfo", "[Trash Info]\n");
        switch (test.found) {
        case Found::atDestination:
            ASSERT_EQ(::rename(b.c_str(), destination.c_str()), 0);
            break;
        case Found::atOrigin:
            break;
        case Found::atBoth:
            ASSERT_EQ(::link(b.c_str(), destination.c_str()), 0);
            break;
        case Found::nowhere:
            ASSERT_EQ(::unlink(b.c_str()), 0);
            break;
        }

        const std::vector<ActionReceipt> history = makeService()->history();
        ASSERT_EQ(history.size(), 1u);
        ASSERT_EQ(history[0].entries.size(), test.entries);
        if (test.found == Found::nowhere)
            EXPECT_EQ(history[0].error,
                      "Stopped after 1 completed file actions: Tamrel stopped before the plan was "
                      "finished. Tamrel stopped while moving " +
                          b + ", which is now neither where it was nor where it was going.");
        else
            EXPECT_EQ(history[0].error, test.error);
        EXPECT_EQ(exists(b), test.found == Found::atOrigin || test.found == Found::atBoth);
        EXPECT_EQ(exists(destination), test.found == Found::atDestination);
        // The Trash lists b.txt only while it holds it.
        EXPECT_EQ(exists(trashInfo + "/b.txt.trashinfo"), test.found == Found::atDestination);
        EXPECT_TRUE(exists(c));
        // Settled once: the journal was written whole, and reads the same again.
        EXPECT_EQ(readFile(journal).find('\n'), std::string::npos);
        EXPECT_EQ(makeService()->history(), history);
    }
}

// A journal an earlier Tamrel left when a full disk refused the line that recorded a file (it
// cut the line off) and a shorter line after it still fit: the file's intent is still open, and
// the line after it (the run's stop, another restore, the end of the Undo) never closes it. The
// next opening settles it from where the file is.
TEST_F(JournalRecoveryTest, ALineLostBeforeALaterOneIsSettledFromWhereTheFileIs) {
    struct Case {
        const char* name;
        const char* lost; // the kind of line lost, the second of its kind
        bool undoing;
    };
    for (const Case& test : {Case{"the run's stop after a lost move", "moved", false},
                             Case{"the Undo's end after a lost restore", "restored", true}}) {
        SCOPED_TRACE(test.name);
        std::filesystem::remove_all(dir / "data");
        std::filesystem::remove_all(xdgDataHome + "/Trash");
        const std::vector<std::string> files{file("a.txt", "alpha"), file("b.txt", "bravo"),
                                             file("c.txt", "charlie")};
        std::vector<ActionReceipt> inMemory;
        {
            FileActionJournalOptions options;
            options.writeHook = [lost = test.lost,
                                 seen = 0](std::string_view text,
                                           const std::function<void()>& write) mutable {
                if (!(isJournalLine(text, lost) && ++seen == 2))
                    write();
            };
            FileActionService service(FileActionService::Deferred{}, journal, clockFunctions(),
                                      options);
            if (!test.undoing)
                // The run stops after the lost line, before its last file.
                service.setHooks({.beforeMove = [&](const PlannedFileAction& item) {
                    if (item.sourcePath == files[2])
                        throw std::runtime_error("cut off");
                }});
            ActionPlan plan =
                service.plan(records(files), FileOperation::trash, std::nullopt, roots());
            ActionReceipt receipt = service.execute(plan, plan.id, roots());
            if (test.undoing)
                service.undo(receipt.id, roots());
            inMemory = service.history();
        }

        const std::vector<ActionReceipt> history = makeService()->history();
        ASSERT_EQ(history.size(), 1u);
        if (test.undoing) {
            EXPECT_EQ(history, inMemory);
            EXPECT_TRUE(history[0].undone);
            for (const ActionEntry& entry : history[0].entries)
                EXPECT_TRUE(entry.restored) << entry.originalPath;
            EXPECT_FALSE(exists(trashInfo + "/b.txt.trashinfo"));
        } else {
            EXPECT_EQ(history, inMemory);
            ASSERT_EQ(history[0].entries.size(), 2u);
            EXPECT_EQ(history[0].entries[1].originalPath, files[1]);
            EXPECT_EQ(history[0].entries[1].currentPath, trashFiles + "/b.txt");
            EXPECT_TRUE(exists(trashFiles + "/b.txt"));
            EXPECT_TRUE(exists(files[2]));
            makeService()->undo(history[0].id, roots());
            for (const std::string& path : files)
                EXPECT_TRUE(exists(path)) << path;
        }
    }
}

// A Tamrel killed after recording a file's intent for the Trash and before reserving its name
// there: the next opening removes the info file under that name only while it says what Tamrel
// was about to write, never one that another program reserved under the name since.
TEST_F(JournalRecoveryTest, OnlyTheReservationTheIntentNamesIsRemoved) {
    struct Case {
        const char* name;
        bool ours;
    };
    for (const Case& test :
         {Case{"Tamrel's reservation", true}, Case{"another program's, made since", false}}) {
        SCOPED_TRACE(test.name);
        std::filesystem::remove_all(dir / "data");
        std::filesystem::remove_all(xdgDataHome + "/Trash");
        const std::string b = file("b.txt", "bravo");
        const std::string destination = trashFiles + "/b.txt";
        const std::string reserved =
            "[Trash Info]\nPath=" + b + "\nDeletionDate=2024-05-01T10:11:12\n";
        const std::string id = "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D";
        ActionEntry intent{b,     destination, FileOperation::trash, FileActionService::snapshot(b),
                           false, std::nullopt};
        createDirectories(paths::parent(journal));
        writeFileAtomically(journal, "[]");
        appendLines(
            {Json{{"begin",
                   Json{{"receipt",
                         ActionReceipt{
                             id, "Move 1 file to Trash", clock->wall, {}, false, std::nullopt}},
                        {"items", 1}}}},
             Json{{"moving", Json{{"id", id}, {"entry", intent}, {"trashInfo", reserved}}}}});
        dir.createFolder("xdg/Trash/files");
        dir.createFile("xdg/Trash/info/b.txt.trashinfo",
                       test.ours ? reserved
                                 : "[Trash Info]\nPath=/elsewhere/b.txt\nDeletionDate="
                                   "2024-05-02T08:00:00\n");

        const std::vector<ActionReceipt> history = makeService()->history();
        ASSERT_EQ(history.size(), 1u);
        EXPECT_TRUE(history[0].entries.empty());
        EXPECT_TRUE(exists(b));
        EXPECT_EQ(exists(trashInfo + "/b.txt.trashinfo"), !test.ours);
    }
}

} // namespace
} // namespace tamrel::test
