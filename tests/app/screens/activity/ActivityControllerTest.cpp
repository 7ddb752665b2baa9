/*
 * Tests the activity screen from its plain rules up to real files. The rules are called directly:
 * which files a plan covers, when it can be created, and how a receipt reads. The rest runs on a
 * harness with a connected folder of three identical files and a Trash inside the test's own home.
 * There a selection and an instruction become a proposed plan, or a confirmed clean-up becomes a
 * receipt that can be undone; settle() must run before the outcome of such background work is
 * checked.
 */
#include "screens/activity/ActivityController.h"

#include "common/Paths.h"
#include "kit/DisplayFormat.h"
#include "screens/activity/ActivityRules.h"
#include "screens/duplicates/DuplicatesController.h"
#include "support/DefaultLocale.h"
#include "support/ModelHarness.h"
#include "support/TaskProbe.h"
#include "support/TrashHome.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QRegularExpression>
#include <filesystem>
#include <gtest/gtest.h>

namespace tamrel {
namespace {

using test::ModelHarness;
using test::probe;

LibraryRecord namedRecord(const std::string& path) {
    FileRecord record;
    record.path = path;
    // For "/d/3" the name is "3". Without a slash rfind gives npos, and adding 1 wraps to 0, so
    // the whole path becomes the name.
    record.name = path.substr(path.rfind('/') + 1);
    return LibraryRecord::from(record);
}

TEST(ActivityRulesTest, APlanCoversTheSelectedLibraryFilesInLibraryOrderElseTheFocusedOne) {
    std::vector<LibraryRecord> records;
    for (const char* name : {"/d/1", "/d/2", "/d/3", "/d/4", "/d/5", "/d/6", "/d/7", "/d/8"})
        records.push_back(namedRecord(name));
    const LibraryList library(records);
    const auto paths = [](const std::vector<LibraryRecord>& files) {
        std::vector<std::string> all;
        for (const auto& file : files)
            all.push_back(file.path);
        return all;
    };
    struct Case {
        std::set<std::string> selected;
        std::optional<LibraryRecord> focused;
        std::vector<std::string> expected;
    };
    // The focused file counts only when the selection names no library file: with 3 and 1
    // selected, the focused 8 is left out, while "/elsewhere" matches nothing and falls back to 8.
    const std::vector<Case> cases = {
        {{}, std::nullopt, {}},
        {{"/d/3", "/d/1"}, namedRecord("/d/8"), {"/d/1", "/d/3"}},
        {{"/elsewhere"}, namedRecord("/d/8"), {"/d/8"}}, // names no library file
        {{}, namedRecord("/d/2"), {"/d/2"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(paths(agentSelectedFiles(library, c.selected, c.focused)), c.expected);

    // The plan covers all seven files, but the card lists only the first five paths, so the listed
    // paths must not be taken for the plan's full extent.
    const auto seven = agentSelectedFiles(
        library, {"/d/1", "/d/2", "/d/3", "/d/4", "/d/5", "/d/6", "/d/7"}, std::nullopt);
    EXPECT_EQ(seven.size(), 7u);
    EXPECT_EQ(agentListedPaths(seven), (QStringList{"/d/1", "/d/2", "/d/3", "/d/4", "/d/5"}));

    // A plan needs at least one file and an instruction that is more than white space; blanks
    // around real words do no harm.
    EXPECT_FALSE(agentCanCreatePlan(QStringLiteral("trash selected"), 0));
    EXPECT_FALSE(agentCanCreatePlan(QStringLiteral(" \n\t"), 3));
    EXPECT_TRUE(agentCanCreatePlan(QStringLiteral(" trash selected"), 1));

    ActionReceipt receipt;
    receipt.entries = {{.originalPath = "/d/a", .currentPath = "/t/a"}};
    // Only the beginning is compared, since the receipt has no date set here and the rest of the
    // text depends on it.
    EXPECT_TRUE(receiptDetail(receipt).startsWith(QStringLiteral("1 file · ")));
    EXPECT_EQ(receiptAffectedPaths(receipt), QStringList{QStringLiteral("/d/a → /t/a")});
    EXPECT_EQ(receiptRecovery(receipt),
              QStringLiteral("Recovery checks original paths and refuses collisions."));
    receipt.undone = true;
    EXPECT_EQ(receiptRecovery(receipt), QStringLiteral("Recovery completed"));
}

// A receipt reads "<count> file(s) · <abbreviated date>, <short time>" in the user's locale, as the
// inspector shows dates.
TEST(ActivityReceiptText, CountsItsFilesAndDatesItLikeTheInspector) {
    struct Case {
        std::size_t entries;
        const char* expected;
    };
    // Midday UTC falls on 15 or 16 December in time zones from UTC-12 to UTC+14, so the pattern
    // below holds wherever the test runs. Its \x{202f} is the narrow no-break space in front of AM
    // or PM.
    const double decemberAfternoon = 1'797'336'000; // 2026-12-15 12:00 UTC
    for (const QLocale& locale : {test::americanEnglish(), test::cUtf8()}) {
        // receiptDetail takes no locale argument, so the one under test has to be made the default
        // before the text is built.
        test::DefaultLocale chosen(locale);
        for (const Case& c :
             {Case{1, "1 file · "}, Case{2, "2 files · "}, Case{1500, "1,500 files · "}}) {
            ActionReceipt receipt;
            receipt.date = decemberAfternoon;
            // Blank entries are enough, because the text uses only their number; 1500 of them
            // bring in the thousands separator.
            receipt.entries.resize(c.entries);
            const QString text = receiptDetail(receipt);
            EXPECT_EQ(text, QString::fromUtf8(c.expected) +
                                DisplayFormat::dateTime(decemberAfternoon, locale))
                << locale.name().toStdString();
            // Not the numeric short date, and no seconds, whatever the time zone.
            EXPECT_TRUE(text.contains(QRegularExpression(
                QStringLiteral("· Dec 1[456], 2026, \\d{1,2}:\\d{2}\\x{202f}[AP]M$"))))
                << text.toStdString();
        }
    }
}

// A connected folder "Docs" with three identical files and a Trash of the test's own.
struct ActivityHarness : ModelHarness {
    // Needs the base class's `home`, which is built before the members here. trashed() counts
    // below this same folder.
    test::TrashHome trashHome{home / "xdg"};
    std::string docs;
    ActivityController activity;
    // Declared after `activity`, whose receipts it watches, and therefore destroyed before it.
    QAbstractItemModelTester receiptsTester{activity.receipts(),
                                            QAbstractItemModelTester::FailureReportingMode::Fatal};

    // The order matters: the files are on disk before the library opens and scans, and the
    // activity gets its model only after that has settled, so a test starts with all three files
    // known.
    ActivityHarness() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        home.createFolder("xdg");
        docs = connect({"Docs"})[0];
        // Equal content under three names is what makes the files one group of duplicates.
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            home.createFile(std::string("Docs/") + name, "the same words");
        open();
        model->folders()->rescan();
        settle();
        activity.setModel(model.get());
    }
    // Goes back to the system's locale, not to whatever default was set before the harness.
    ~ActivityHarness() { QLocale::setDefault(QLocale::system()); }

    std::size_t trashed() {
        const std::string files = home / "xdg/Trash/files";
        // Before anything is trashed the folder may not exist, and a directory_iterator on a
        // missing folder throws.
        if (!std::filesystem::exists(files))
            return 0;
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(files),
                                                      std::filesystem::directory_iterator()));
    }
};

TEST(ActivityControllerTest, TheCardCountsTheSelectionAndSendsTheInstructionAsTyped) {
    ActivityHarness h;
    EXPECT_EQ(h.activity.selectionText(), QStringLiteral("0 selected for this plan"));
    h.activity.setInstruction(QStringLiteral("trash selected"));
    // The instruction is fine, but nothing is selected yet.
    EXPECT_FALSE(h.activity.canCreatePlan());

    h.model->setSelectedIDs({h.docs + "/c.txt", h.docs + "/a.txt"});
    EXPECT_EQ(h.activity.selectedCount(), 2);
    // In library order, whatever order the selection was made in.
    QStringList inLibraryOrder;
    // Reads the expected order from the model, so the test does not assume how the library sorts
    // its files.
    for (const auto& record : *h.model->files())
        if (record.name != "b.txt")
            inLibraryOrder.append(QString::fromStdString(record.path));
    EXPECT_EQ(h.activity.selectedPaths(), inLibraryOrder);
    EXPECT_TRUE(h.activity.canCreatePlan());
    h.activity.setInstruction(QStringLiteral("   "));
    EXPECT_FALSE(h.activity.canCreatePlan());

    // Other capitals and surrounding blanks still give a plan for both files, and the field
    // afterwards holds the text exactly as typed.
    h.activity.setInstruction(QStringLiteral("  Trash Selected \n"));
    h.activity.createPlan();
    h.settle();
    ASSERT_TRUE(h.model->plans()->proposedPlan());
    EXPECT_EQ(h.model->plans()->proposedPlan()->items.size(), 2u);
    EXPECT_EQ(h.activity.instruction(), QStringLiteral("  Trash Selected \n"));

    h.activity.selectInLibrary();
    EXPECT_EQ(h.model->section(), AppSection::files);
}

// The road of a duplicate clean-up: three identical files are found, two copies reviewed and
// confirmed into the Trash, the activity lists the receipt, and one undo brings them back, however
// often "Undo" is pressed while it runs.
TEST(ActivityControllerTest, ExtraCopiesGoToTheTrashAndComeBackWithOneUndo) {
    ActivityHarness h;
    EXPECT_FALSE(h.activity.hasReceipts());
    DuplicatesController duplicates;
    duplicates.setModel(h.model.get());
    duplicates.findCopies();
    h.settle();
    ASSERT_EQ(duplicates.groups()->count(), 1);
    const QString group = duplicates.groups()->groups().at(0).id;
    // One of the three identical files stays, so only two are offered for review.
    EXPECT_EQ(duplicates.groups()->groups().at(0).action, QStringLiteral("Review 2 copies…"));
    duplicates.reviewCopies(group);
    h.settle();
    ASSERT_TRUE(h.model->plans()->proposedPlan());
    // Confirming only starts the work; the probe tells after settle() whether it ran to its end.
    auto confirming = probe(h.model->plans()->confirmPlan(h.model->plans()->proposedPlan()->id));
    h.settle();
    ASSERT_TRUE(confirming->done);
    EXPECT_EQ(h.trashed(), 2u);
    EXPECT_TRUE(std::filesystem::exists(h.docs + "/a.txt"));
    EXPECT_FALSE(std::filesystem::exists(h.docs + "/b.txt"));

    ASSERT_EQ(h.activity.receipts()->count(), 1);
    // This is a copy of the row and does not follow the model, so it is read again after the undo.
    ReceiptRow receipt = h.activity.receipts()->receipts().at(0);
    EXPECT_TRUE(receipt.canUndo);
    EXPECT_TRUE(receipt.detail.startsWith(QStringLiteral("2 files · ")));
    ASSERT_EQ(receipt.paths.size(), 2);
    // Each path reads "original → current", and b.txt comes first because a.txt was the copy that
    // stayed.
    EXPECT_TRUE(receipt.paths[0].startsWith(QString::fromStdString(h.docs + "/b.txt → ")));

    h.activity.undo(receipt.id);
    // The flag is up before settle() has run anything, so a second press finds the undo already
    // under way.
    EXPECT_TRUE(h.activity.receipts()->receipts().at(0).undoing);
    h.activity.undo(receipt.id);
    // Even a second undo that reaches the model while the first runs is ignored.
    auto second = probe(h.model->plans()->undo(h.model->plans()->actions().at(0)));
    h.settle();
    // The ignored undo must still finish, so that whoever waits for it is not left hanging, and it
    // must not leave an error message behind.
    EXPECT_TRUE(second->done);
    EXPECT_FALSE(h.model->errorMessage()) << h.model->errorMessage()->toStdString();
    EXPECT_TRUE(std::filesystem::exists(h.docs + "/b.txt"));
    EXPECT_TRUE(std::filesystem::exists(h.docs + "/c.txt"));
    // With both files back in place and the Trash empty, the undo moved them and did not copy
    // them.
    EXPECT_EQ(h.trashed(), 0u);
    receipt = h.activity.receipts()->receipts().at(0);
    EXPECT_TRUE(receipt.undone);
    EXPECT_FALSE(receipt.canUndo);
    EXPECT_FALSE(receipt.undoing);
    EXPECT_EQ(receipt.recovery, QStringLiteral("Recovery completed"));
}

} // namespace
} // namespace tamrel
