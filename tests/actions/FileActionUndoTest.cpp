/*
 * Checks how a finished run is taken back: undo moves files from their current paths to their
 * original ones, marks the entries as restored and records the result. Most tests plan and execute
 * first and pass the receipt's id to undo. Two write the journal by hand instead, and must do so
 * before they make the service that reads it. The journal is the state that services share, so a
 * second service's history shows what was really saved.
 */
#include "ActionTestFixture.h"
#include "common/AtomicFile.h"
#include "common/Json.h"

#include <system_error>

namespace tamrel::test {
namespace {

const std::string kUndoOutside =
    "Only files inside currently authorized folders can be changed. Symbolic links are excluded.";

// Offers two ways to get something to undo: a real run that moves files to the Trash, or a
// hand-written journal for arrangements of paths that are awkward to reach by a run.
class UndoTest : public ActionTest {
protected:
    // An error in the run is only noted with EXPECT, because ASSERT returns without a value and
    // does not compile in a function that returns a receipt.
    ActionReceipt trash(FileActionService& service, const std::vector<std::string>& paths) {
        ActionPlan plan = service.plan(records(paths), FileOperation::trash, std::nullopt, roots());
        ActionReceipt receipt = service.execute(plan, plan.id, roots());
        EXPECT_FALSE(receipt.error);
        return receipt;
    }

    // A journal holding one receipt of renames from `moves` (original, current), written as if
    // an earlier run had made it; the files must already lie at their current paths.
    std::string writeRenameJournal(const std::vector<std::pair<std::string, std::string>>& moves) {
        // The receipt starts without entries and the loop adds one per move, in the order given,
        // which undo later walks backwards. Each snapshot is taken at the current path because
        // undo compares the file there with it and refuses a file that differs.
        ActionReceipt receipt{newUuid(), "Earlier", clock->wall, {}, false, std::nullopt};
        for (const auto& [original, current] : moves)
            receipt.entries.push_back({original, current, FileOperation::rename,
                                       FileActionService::snapshot(current), false, std::nullopt});
        // No service has run yet in the tests that call this, so the journal's folder may still
        // have to be made before the file can be written.
        createDirectories(paths::parent(journal));
        writeFileAtomically(journal, Json(std::vector<ActionReceipt>{receipt}).dump());
        return receipt.id;
    }
};

TEST_F(UndoTest, TrashedFilesComeBackAndLeaveTheTrash) {
    auto service = makeService();
    std::string a = file("a.txt", "alpha");
    std::string b = file("sub/b.txt", "bravo");
    ActionReceipt receipt = trash(*service, {a, b});
    ActionReceipt undone = service->undo(receipt.id, roots());

    EXPECT_TRUE(undone.undone);
    EXPECT_FALSE(undone.error);
    for (const ActionEntry& entry : undone.entries) {
        EXPECT_TRUE(entry.restored);
        // The Trash keeps a .trashinfo file beside each item, under the same name. Both must go,
        // or the Trash would go on listing a file that is back in its folder.
        EXPECT_FALSE(exists(entry.currentPath));
        EXPECT_FALSE(
            exists(trashInfo + "/" + paths::lastComponent(entry.currentPath) + ".trashinfo"));
    }
    EXPECT_EQ(dir.read("root/a.txt"), "alpha");
    EXPECT_EQ(dir.read("root/sub/b.txt"), "bravo");
    // A new service has only the journal to go by, so this shows that the restored state was saved
    // and that it matches the receipt undo returned, with no further receipt added.
    EXPECT_EQ(makeService()->history(), std::vector<ActionReceipt>{undone});
    // A receipt that is already undone and an id that never existed get the same refusal, so a
    // repeated undo cannot move anything a second time.
    EXPECT_EQ(refusal([&] { service->undo(receipt.id, roots()); }),
              "No restorable action was found.");
    EXPECT_EQ(refusal([&] { service->undo(newUuid(), roots()); }),
              "No restorable action was found.");
}

TEST_F(UndoTest, OriginalRecreatedJustBeforeTheMoveBackIsNamedAndKept) {
    // Both kinds of action go through the same steps. The two files are deleted at the end of each
    // round, so the second one starts with both names free.
    for (FileOperation operation : {FileOperation::trash, FileOperation::rename}) {
        auto service = makeService();
        std::string original = file("note.txt", "mine");
        ActionPlan plan = service->plan(records({original}), operation,
                                        operation == FileOperation::rename
                                            ? std::optional<std::string>("renamed.txt")
                                            : std::nullopt,
                                        roots());
        ActionReceipt receipt = service->execute(plan, plan.id, roots());
        ASSERT_FALSE(receipt.error);
        // The third hook runs for an entry just before its move back, after undo has found the
        // original name free. The file made here can therefore be noticed only by the move itself,
        // which must not replace it.
        service->setHooks({{}, {}, [&](const ActionEntry&) { file("note.txt", "new"); }});
        try {
            service->undo(receipt.id, roots());
            ADD_FAILURE() << "the new file was replaced";
        } catch (const std::system_error& error) {
            // This is the system's own error with the path in front, not the "Restore stopped"
            // text of the earlier check, so it shows which of the two steps refused.
            EXPECT_EQ(std::string(error.what()), original + ": File exists");
        }
        // Both files survive the failed undo: the new one under the original name, and the moved
        // one where the action had put it.
        EXPECT_EQ(dir.read("root/note.txt"), "new");
        EXPECT_TRUE(exists(receipt.entries.at(0).currentPath));
        ::unlink(original.c_str());
        ::unlink(receipt.entries.at(0).currentPath.c_str());
    }
}

TEST_F(UndoTest, RenameIsUndone) {
    auto service = makeService();
    std::string source = file("draft.txt", "text");
    ActionPlan plan = service->plan(records({source}), FileOperation::rename, "final.txt", roots());
    ActionReceipt receipt = service->execute(plan, plan.id, roots());
    service->undo(receipt.id, roots());
    EXPECT_EQ(dir.read("root/draft.txt"), "text");
    EXPECT_FALSE(exists(root + "/final.txt"));
}

TEST_F(UndoTest, StoppedReceiptRestoresItsCompletedEntries) {
    auto service = makeService();
    std::string a = file("a.txt", "alpha");
    std::string b = file("b.txt", "bravo");
    ActionPlan plan = service->plan(records({a, b}), FileOperation::trash, std::nullopt, roots());
    // The first hook is called with a planned item. Deleting b while a is being handled makes the
    // run stop at its second item, which leaves a receipt with one entry and an error.
    service->setHooks({[&](const PlannedFileAction& item) {
                           if (item.sourcePath == a)
                               ::unlink(b.c_str());
                       },
                       {}});
    ActionReceipt receipt = service->execute(plan, plan.id, roots());
    ASSERT_EQ(receipt.entries.size(), 1u);
    ActionReceipt undone = service->undo(receipt.id, roots());
    // The receipt counts as undone once its own entries are back. That b was planned but never
    // moved does not hold it open.
    EXPECT_TRUE(undone.undone);
    EXPECT_EQ(undone.error, receipt.error); // undo never writes an error
    EXPECT_EQ(dir.read("root/a.txt"), "alpha");
}

TEST_F(UndoTest, EveryEntryIsVerifiedBeforeAnythingMoves) {
    auto service = makeService();
    std::string a = file("a.txt", "alpha");
    std::string b = file("b.txt", "bravo");
    std::string c = file("c.txt", "charlie");

    // One way for an undo to be refused. The expected text is a function as well as the
    // arrangement, and both get the receipt, since the place of a file in the Trash is known only
    // after the run.
    struct Case {
        std::string name;
        std::function<void(const ActionReceipt&)> arrange;
        std::function<std::string(const ActionReceipt&)> expected;
        std::vector<std::string> roots;
    };
    // The first three cases disturb the middle file. Whether undo starts from the front or the
    // back, it would meet an intact file first, so moving files while still checking them would
    // show up below. The last case disturbs nothing and passes no authorized folders.
    const std::vector<Case> cases = {
        {"former path taken", [&](const ActionReceipt&) { file("b.txt", "newcomer"); },
         [&](const ActionReceipt&) { return "Restore stopped: " + b + " already exists."; },
         roots()},
        {"removed from the Trash",
         [&](const ActionReceipt& r) { ::unlink(r.entries[1].currentPath.c_str()); },
         [](const ActionReceipt&) {
             return std::string("File is unavailable locally or is a symbolic link.");
         },
         roots()},
        {"changed in the Trash",
         [&](const ActionReceipt& r) {
             writeFileAtomically(r.entries[1].currentPath, "edited in the Trash");
         },
         [](const ActionReceipt&) {
             return std::string(
                 "The moved file changed or is no longer available. Review it in Files.");
         },
         roots()},
        {"folder disconnected",
         [](const ActionReceipt&) {},
         [](const ActionReceipt&) { return kUndoOutside; },
         {}},
    };
    for (const Case& test : cases) {
        // Refused undos leave earlier copies in the Trash, so every round makes the files anew and
        // trashes them again. The checks use the paths in this round's receipt and are not misled
        // by older copies.
        file("a.txt", "alpha");
        file("b.txt", "bravo");
        file("c.txt", "charlie");
        ActionReceipt receipt = trash(*service, {a, b, c});
        test.arrange(receipt);
        EXPECT_EQ(refusal([&] { service->undo(receipt.id, test.roots); }), test.expected(receipt))
            << test.name;
        // Neither the first nor the third file moved back.
        EXPECT_TRUE(exists(receipt.entries[0].currentPath)) << test.name;
        EXPECT_TRUE(exists(receipt.entries[2].currentPath)) << test.name;
        EXPECT_FALSE(exists(a)) << test.name;
        EXPECT_FALSE(exists(c)) << test.name;
        ::unlink(b.c_str());
    }
}

TEST_F(UndoTest, FormerFolderReplacedByALinkIsRefused) {
    auto service = makeService();
    std::string a = file("sub/a.txt", "alpha");
    ActionReceipt receipt = trash(*service, {a});
    // The folder the file came from is gone and a link to a folder outside took its name.
    ASSERT_EQ(::rename((root + "/sub").c_str(), (root + "/old").c_str()), 0);
    // The path root/sub/a.txt still reads as lying inside root, but the link now takes it outside.
    // Comparing text alone would restore the file into the wrong folder.
    std::string outside = dir.createFolder("outside");
    dir.createSymlink("root/sub", outside);
    EXPECT_EQ(refusal([&] { service->undo(receipt.id, roots()); }), kUndoOutside);
    EXPECT_FALSE(exists(outside + "/a.txt"));
    EXPECT_TRUE(exists(receipt.entries[0].currentPath));
}

TEST_F(UndoTest, RestoresLastFirstAndResumesAfterAFailedMoveBack) {
    // Three renames whose second cannot go back once the third is back: the third's original
    // path is the folder the second came from.
    std::string one = dir.createFile("moved/one", "1");
    std::string two = dir.createFile("moved/two", "2");
    std::string three = dir.createFile("moved/three", "3");
    // Undo begins with the last entry, so three becomes a file named root/a. The second entry then
    // needs root/a as a folder and fails, and the first is never reached. The check before the
    // moves finds nothing wrong, because root/a does not exist yet at that point.
    std::string id = writeRenameJournal(
        {{root + "/one.txt", one}, {root + "/a/two.txt", two}, {root + "/a", three}});
    auto service = makeService();

    EXPECT_THROW(service->undo(id, roots()), std::system_error);
    EXPECT_EQ(dir.read("root/a"), "3");
    EXPECT_TRUE(exists(two));
    EXPECT_TRUE(exists(one));
    // Read through a new service, the journal already marks the third entry as restored although
    // undo ended with an exception. Progress is saved along the way, or the next undo would look
    // for a file that has left its place.
    ActionReceipt partly = makeService()->history().at(0);
    EXPECT_FALSE(partly.undone);
    EXPECT_FALSE(partly.entries[0].restored);
    EXPECT_FALSE(partly.entries[1].restored);
    EXPECT_TRUE(partly.entries[2].restored);

    // The user moves the blocking file aside and makes the folder again; the next undo restores
    // only what is left.
    ASSERT_EQ(::rename((root + "/a").c_str(), (root + "/a-aside").c_str()), 0);
    dir.createFolder("root/a");
    // The third entry has to be skipped this time: its file is no longer at its current path and
    // its original name is now a folder, so checking it again would stop the undo.
    ActionReceipt undone = service->undo(id, roots());
    EXPECT_TRUE(undone.undone);
    EXPECT_EQ(dir.read("root/a/two.txt"), "2");
    EXPECT_EQ(dir.read("root/one.txt"), "1");
    EXPECT_EQ(makeService()->history(), std::vector<ActionReceipt>{undone});
}

TEST_F(UndoTest, EntryWithABookmarkIsRestoredByItsPaths) {
    std::string moved = dir.createFile("moved/x", "x");
    std::string id = writeRenameJournal({{root + "/x.txt", moved}});
    Json journalJson = Json::parse(readFile(journal));
    // The journal is a list of receipts, each with its list of entries. The added value is valid
    // Base64 but leads to no file, so the undo below can succeed only by means of the recorded
    // paths.
    journalJson[0]["entries"][0]["bookmark"] = base64Encode("opaque");
    writeFileAtomically(journal, journalJson.dump());
    // Made only after the journal was rewritten, so that it reads the entry with the bookmark in
    // it.
    auto service = makeService();
    EXPECT_TRUE(service->undo(id, roots()).undone);
    EXPECT_EQ(dir.read("root/x.txt"), "x");
}

TEST_F(UndoTest, UndoingOneReceiptKeepsTheHistoryOrder) {
    auto service = makeService();
    std::string a = file("a.txt");
    std::string b = file("b.txt");
    ActionReceipt first = trash(*service, {a});
    ActionReceipt second = trash(*service, {b});
    // History lists the newest run first, so this undoes the receipt at the end. It has to be
    // updated in its place: moving it to the front would make an old run look like the latest.
    service->undo(first.id, roots());
    std::vector<ActionReceipt> history = service->history();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].id, second.id);
    EXPECT_EQ(history[1].id, first.id);
    EXPECT_TRUE(history[1].undone);
}

} // namespace
} // namespace tamrel::test
