// The action journal in the application model: opened away from the main thread, a long history
// kept aside with its recent actions still listed, and a plan under way stopped between files
// when Tamrel quits.

#include "actions/ActionJournal.h"
#include "actions/FileActionService.h"
#include "common/AtomicFile.h"
#include "common/Json.h"
#include "common/Paths.h"
#include "model/AppPlans.h"
#include "support/AppModelTestAccess.h"
#include "support/ModelHarness.h"
#include "support/TaskProbe.h"
#include "support/TrashHome.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tamrel {
namespace {

using test::ModelHarness;
using test::probe;

ActionReceipt journalReceipt(int n) {
    return ActionReceipt{.id = "7A2C6B7E-0000-4000-8000-00000000000" + std::to_string(n),
                         .title = "Move 1 file to Trash",
                         .date = 1000.0 + n};
}

// Nothing of the journal is read before the model's worker reads it: a damaged one is found,
// kept aside and said only then.
TEST(AppModelActionJournal, TheJournalIsOpenedAwayFromTheMainThread) {
    ModelHarness h;
    h.home.createFile("data/actions.json", "[{\"not\": a journal");
    auto& model = h.open();
    EXPECT_TRUE(model.plans()->journalNotice().isEmpty());
    EXPECT_TRUE(h.home.exists("data/actions.json"));
    EXPECT_FALSE(h.home.exists("data/actions-damaged.json"));

    h.settle();
    EXPECT_EQ(model.plans()->journalNotice().toStdString(),
              "Earlier activity could not be read, so it was kept as actions-damaged.json and a "
              "new history was started.");
    EXPECT_EQ(h.home.read("data/actions-damaged.json"), "[{\"not\": a journal");
}

// A well-formed history over 64 MiB is kept aside under a dated name, never called damaged, and
// the recent actions stay listed, ready to be undone.
TEST(AppModelActionJournal, ALongHistoryIsKeptAsideAndItsRecentActionsStayListed) {
    ModelHarness h;
    // Well-formed and long: laid out with blanks, which a reader passes over quickly.
    createDirectories(h.dataDirectory, 0700);
    writeFileAtomically(paths::join(h.dataDirectory, "actions.json"),
                        "[" + Json(journalReceipt(1)).dump() + std::string(65u << 20, ' ') + "," +
                            Json(journalReceipt(2)).dump() + "]");
    auto& model = h.open();
    h.settle();
    const std::string notice = model.plans()->journalNotice().toStdString();
    EXPECT_TRUE(notice.starts_with("Activity history grew long, so its older part was kept as "
                                   "actions-2"))
        << notice;
    EXPECT_TRUE(notice.ends_with(".json; recent actions can still be undone here.")) << notice;
    ASSERT_EQ(model.plans()->actions().size(), 2u);
    EXPECT_EQ(model.plans()->actions()[0].id, journalReceipt(2).id);
    EXPECT_FALSE(h.home.exists("data/actions-damaged.json"));
    EXPECT_TRUE(AppModelTestAccess::hasActionService(model));
}

// Tamrel quits while a plan moves files: the file being moved is finished and recorded, the
// others stay, and the receipt says the plan stopped there.
TEST(AppModelActionJournal, QuittingStopsAPlanBetweenFiles) {
    ModelHarness h;
    test::TrashHome trashHome{h.home / "xdg"};
    h.home.createFolder("xdg");
    const std::string docs = h.connect({"Docs"})[0];
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        h.home.createFile(std::string("Docs/") + name, name);
    auto& model = h.open();
    model.folders()->rescan();
    h.settle();
    model.plans()->proposeTrash(
        std::vector<LibraryRecord>(model.files()->begin(), model.files()->end()));
    h.settle();
    ASSERT_TRUE(model.plans()->proposedPlan());
    ASSERT_EQ(model.plans()->proposedPlan()->items.size(), 3u);
    const std::string first = model.plans()->proposedPlan()->items[0].sourcePath;
    AppModelTestAccess::actionService(model)->setHooks(
        {.afterMove = [&](const PlannedFileAction& item, const std::string&) {
            if (item.sourcePath == first)
                model.plans()->stopFileWork(); // as Tamrel's quit does
        }});
    probe(model.plans()->confirmPlan(model.plans()->proposedPlan()->id));
    h.settle();

    ASSERT_EQ(model.plans()->actions().size(), 1u);
    const ActionReceipt& receipt = model.plans()->actions()[0];
    ASSERT_EQ(receipt.entries.size(), 1u);
    EXPECT_EQ(receipt.entries[0].originalPath, first);
    EXPECT_EQ(receipt.error,
              "Stopped after 1 completed file actions: Tamrel quit before the plan was finished.");
    EXPECT_FALSE(std::filesystem::exists(first));
    std::size_t left = 0;
    for ([[maybe_unused]] const auto& item : std::filesystem::directory_iterator(docs))
        ++left;
    EXPECT_EQ(left, 2u);
}

} // namespace
} // namespace tamrel
