/*
 * Compares the list model that feeds the views with the library list it mirrors. The long test
 * edits a library at random, hands the model each new version whole and lets Qt's model tester
 * watch the signals, so the model has to work out the differences by itself. The short one reads
 * one record through the roles by the names QML uses. Comparing paths in order shows both wrong
 * content and wrong sorting.
 */
#include "views/RecordListModel.h"

#include "index/LibraryList.h"
#include "support/ModelHarness.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <random>

namespace tamrel::test {
namespace {

// The number makes the path unique, and the date is given separately, so a test can choose where a
// file belongs in the order.
LibraryRecord recordListFile(int number, Date modified, const std::string& text = {}) {
    return LibraryRecord::from(record("/r", "f" + std::to_string(number) + ".txt", modified, text));
}

// Reads the paths through the model's own data function, as a view would. The overload below reads
// them from the library, and the two results must be equal in order as well as content.
std::vector<std::string> recordListPaths(const RecordListModel& model) {
    std::vector<std::string> paths;
    for (int row = 0; row < model.rowCount(); ++row)
        paths.push_back(
            model.data(model.index(row), RecordListModel::PathRole).toString().toStdString());
    return paths;
}

std::vector<std::string> recordListPaths(const LibraryList& list) {
    std::vector<std::string> paths;
    for (const auto& record : list)
        paths.push_back(record.path);
    return paths;
}

// Random edits of a library in chunks: the list follows each with fine-grained signals that the
// tester accepts, never resets, and ends up showing exactly the new list.
TEST(RecordListModel, FollowsEveryEditOfALibraryAndPassesTheTester) {
    RecordListModel model;
    // Fatal mode stops the run at the first signal or answer that breaks the model rules, close to
    // its cause.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    std::vector<LibraryRecord> records;
    // The dates fall from 10000 to 7001, one for each file, so at the start no two files share a
    // date.
    for (int i = 0; i < 3000; ++i)
        records.push_back(recordListFile(i, 10000 - i));
    auto library = std::make_shared<const LibraryList>(records);
    model.setRecords({library->begin(), library->end()});
    EXPECT_EQ(model.rowCount(), 3000);

    // A fixed seed gives the same edits in every run, so a failing round can be repeated.
    std::mt19937 random(5);
    int next = 3000;
    for (int round = 0; round < 30; ++round) {
        // The positions refer to the list as it was at the start of the round. They are only
        // collected here and applied together with the insertions in one call, so earlier picks do
        // not shift later ones.
        std::vector<std::size_t> removed;
        std::vector<LibraryRecord> inserted;
        const int edits = 1 + static_cast<int>(random() % 50);
        for (int edit = 0; edit < edits; ++edit) {
            switch (random() % 3) {
            case 0:
                if (!library->empty())
                    removed.push_back(random() % library->size());
                break;
            case 1:
                // New files get dates from 6001 to 10000, which overlap those already there, so
                // they land in the middle of the list and may share a date with another file.
                inserted.push_back(
                    recordListFile(next++, 10000 - static_cast<int>(random() % 4000)));
                break;
            default: // a changed record in place: same date and path, new text
                if (!library->empty()) {
                    // A change is a removal and an insertion under the same path, and here only
                    // the text length differs.
                    const std::size_t at = random() % library->size();
                    removed.push_back(at);
                    LibraryRecord changed = (*library)[at];
                    changed.textLength += 1;
                    inserted.push_back(changed);
                }
            }
        }
        // Made anew in each round just before the update, so it counts that round's resets alone.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        library = std::make_shared<const LibraryList>(library->edited(removed, inserted));
        model.setRecords({library->begin(), library->end()});
        EXPECT_EQ(resets.count(), 0);
        ASSERT_EQ(recordListPaths(model), recordListPaths(*library)) << "round " << round;
        EXPECT_EQ(model.property("count").toInt(), static_cast<int>(library->size()));
    }
    model.setRecords({});
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(RecordListModel, ServesTheRolesOfAFile) {
    RecordListModel model;
    LibraryRecord file = recordListFile(1, 1'700'000'000, "some text");
    // The path is replaced after the record was made, while its name stays f1.txt. The folder role
    // must therefore follow the new path, and a lookup by the old path must find no row.
    file.path = "/r/Notes/f1.txt";
    file.size = 2048;
    model.setRecords({file});
    const QModelIndex index = model.index(0);
    const auto roles = model.roleNames();
    EXPECT_EQ(model.data(index, roles.key("path")).toString(), "/r/Notes/f1.txt");
    EXPECT_EQ(model.data(index, roles.key("name")).toString(), "f1.txt");
    EXPECT_EQ(model.data(index, Qt::DisplayRole).toString(), "f1.txt");
    EXPECT_EQ(model.data(index, roles.key("folder")).toString(), "Notes");
    EXPECT_FALSE(model.data(index, roles.key("kind")).toString().isEmpty());
    EXPECT_FALSE(model.data(index, roles.key("symbol")).toString().isEmpty());
    EXPECT_EQ(model.data(index, roles.key("byteCount")).toLongLong(), 2048);
    EXPECT_FALSE(model.data(index, roles.key("sizeText")).toString().isEmpty());
    EXPECT_EQ(model.data(index, roles.key("modifiedAt")).toDouble(), 1'700'000'000.0);
    EXPECT_EQ(model.rowOf(QStringLiteral("/r/Notes/f1.txt")), 0);
    EXPECT_EQ(model.rowOf(QStringLiteral("/r/f1.txt")), -1);
    // The model has one row, so asking for the second gives an invalid index, and the answer to
    // that must be an empty value.
    EXPECT_FALSE(model.data(model.index(1), roles.key("name")).isValid());
}

} // namespace
} // namespace tamrel::test
