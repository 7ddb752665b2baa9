/*
 * Checks how a plan becomes the review's words and rows, without a window. The items of a plan
 * give its kind, the kind selects the texts, and the number of items gives the count, so these
 * functions are tested together over a table of plans. The rows model takes a whole plan and is
 * read back through its roles, as a view would read it. Kept files matter to the rows and must
 * change neither the kind nor the count.
 */
#include "views/ReviewTexts.h"

#include "views/ReviewRowsModel.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

namespace tamrel {
namespace {

PlannedFileAction trashOf(std::string path) {
    return {std::move(path), std::nullopt, FileOperation::trash, {}};
}

PlannedFileAction rename(std::string path, std::string destination) {
    return {std::move(path), std::move(destination), FileOperation::rename, {}};
}

// One plan with what it must give. `name` becomes part of the test's name, so it has to be unique
// and made of letters and digits; the other strings are compared in full.
struct KindCase {
    const char* name;
    std::vector<PlannedFileAction> items;
    ReviewKind kind;
    const char* count;
    const char* confirm;
};

class ReviewKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(ReviewKindTest, ItemsAloneDecideTheTextsAndTheCount) {
    const KindCase& c = GetParam();
    ActionPlan plan;
    plan.items = c.items;
    // Each plan also keeps one file, so a count that took it in would fail: "oneTrash" would read
    // 2 files and "empty" would read 1.
    plan.retainedFiles = {{"/home/u/kept.txt", {}}};
    EXPECT_EQ(reviewKind(plan), c.kind);
    EXPECT_EQ(selectedCountText(plan.items.size()), QString::fromUtf8(c.count));
    EXPECT_EQ(reviewTexts(c.kind).confirmLabel, QString::fromUtf8(c.confirm));
}

// Items that are all alike give their own kind; a mixture and an empty plan both fall back to
// general.
INSTANTIATE_TEST_SUITE_P(
    Plans, ReviewKindTest,
    ::testing::Values(
        KindCase{
            "oneTrash", {trashOf("/a")}, ReviewKind::trash, "1 file selected", "Move to Trash"},
        KindCase{"twoTrash",
                 {trashOf("/a"), trashOf("/b")},
                 ReviewKind::trash,
                 "2 files selected",
                 "Move to Trash"},
        KindCase{
            "rename", {rename("/a", "/b")}, ReviewKind::rename, "1 file selected", "Rename file"},
        KindCase{"mixed",
                 {trashOf("/a"), rename("/b", "/c")},
                 ReviewKind::general,
                 "2 files selected",
                 "Apply changes"},
        KindCase{"empty", {}, ReviewKind::general, "0 files selected", "Apply changes"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(ReviewTextsTest, NameTamrelAndFilesRatherThanAnotherPlatform) {
    // Who checks the files again is Tamrel; where trashed files come back from is Files, the
    // desktop's file manager, reached through the Trash (a rename has nothing in the Trash).
    struct NoteCase {
        ReviewKind kind;
        const char* checker;
        // Null means that the note must not mention the Trash at all.
        const char* restoredFrom;
    };
    for (const NoteCase& c : {NoteCase{ReviewKind::trash, "Tamrel checks each file",
                                       "restore files from Files until you empty Trash"},
                              NoteCase{ReviewKind::rename, "Tamrel checks the file", nullptr},
                              NoteCase{ReviewKind::general, "Tamrel checks each file",
                                       "restore files from Files until you empty Trash"}}) {
        const QString note = reviewTexts(c.kind).note;
        const std::string name = reviewKindName(c.kind).toStdString();
        EXPECT_TRUE(note.startsWith(QString::fromUtf8(c.checker)))
            << name << ": " << note.toStdString();
        if (c.restoredFrom)
            EXPECT_TRUE(note.contains(QString::fromUtf8(c.restoredFrom)))
                << name << ": " << note.toStdString();
        else
            EXPECT_FALSE(note.contains(QStringLiteral("Trash")))
                << name << ": " << note.toStdString();
    }
}

TEST(ReviewRowsModelTest, ListsKeptCopiesFirstThenEveryChangeInPlanOrder) {
    ActionPlan plan;
    plan.items = {trashOf("/d/b.txt"), rename("/d/c.txt", "/d/new.txt")};
    plan.retainedFiles = {{"/d/a.txt", {}}};
    ReviewRowsModel rows;
    // Watches the model's signals and indexes and aborts at the first breach of the item model
    // rules, so it has to be attached before setPlan changes the rows.
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    rows.setPlan(plan);
    ASSERT_EQ(rows.rowCount(), 3);
    const auto at = [&](int row, int role) { return rows.data(rows.index(row), role).toString(); };
    EXPECT_EQ(at(0, ReviewRowsModel::LabelRole), QStringLiteral("Keep this copy"));
    EXPECT_EQ(at(0, ReviewRowsModel::PathRole), QStringLiteral("/d/a.txt"));
    EXPECT_EQ(at(1, ReviewRowsModel::LabelRole), QStringLiteral("Move to Trash"));
    // A trashed file has no destination. A missing value turns into an empty string, which QString
    // compares as equal to a null one.
    EXPECT_EQ(at(1, ReviewRowsModel::DestinationRole), QString());
    EXPECT_EQ(at(2, ReviewRowsModel::LabelRole), QStringLiteral("Rename"));
    EXPECT_EQ(at(2, ReviewRowsModel::DestinationRole), QStringLiteral("/d/new.txt"));
}

} // namespace
} // namespace tamrel
