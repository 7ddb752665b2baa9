#include "model/FileItem.h"
#include "model/LibraryFilesModel.h"
#include "model/RecordRoles.h"
#include "model/ValueListModel.h"
#include "support/ModelHarness.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <random>

namespace tamrel {
namespace {

using test::record;

LibraryRecord file(int number, Date modified, const std::string& text = {}) {
    return LibraryRecord::from(record("/r", "f" + std::to_string(number) + ".txt", modified, text));
}

std::vector<std::string> pathsIn(const QAbstractListModel& model) {
    std::vector<std::string> paths;
    for (int row = 0; row < model.rowCount(); ++row)
        paths.push_back(model.data(model.index(row), PathRole).toString().toStdString());
    return paths;
}

std::vector<std::string> pathsIn(const LibraryList& list) {
    std::vector<std::string> paths;
    for (const auto& record : list)
        paths.push_back(record.path);
    return paths;
}

// Random edits of a library in chunks: the model follows each with fine-grained signals that the
// tester accepts, and ends up showing exactly the new list.
TEST(LibraryFilesModel, FollowsEveryEditAndPassesTheTester) {
    LibraryFilesModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    std::vector<LibraryRecord> records;
    for (int i = 0; i < 3000; ++i)
        records.push_back(file(i, 10000 - i));
    auto library = std::make_shared<const LibraryList>(records);
    model.setLibrary(library);
    EXPECT_EQ(model.rowCount(), 3000);

    std::mt19937 random(5);
    int next = 3000;
    for (int round = 0; round < 30; ++round) {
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
                inserted.push_back(file(next++, 10000 - static_cast<int>(random() % 4000)));
                break;
            default: // a changed record in place: same date and path, new text
                if (!library->empty()) {
                    const std::size_t at = random() % library->size();
                    removed.push_back(at);
                    LibraryRecord changed = (*library)[at];
                    changed.textLength += 1;
                    inserted.push_back(changed);
                }
            }
        }
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        library = std::make_shared<const LibraryList>(library->edited(removed, inserted));
        model.setLibrary(library);
        EXPECT_EQ(resets.count(), 0);
        ASSERT_EQ(pathsIn(model), pathsIn(*library)) << "round " << round;
        EXPECT_EQ(model.property("count").toInt(), static_cast<int>(library->size()));
    }
    model.setLibrary(std::make_shared<const LibraryList>());
    EXPECT_EQ(model.rowCount(), 0);
}

// A library that became empty (every file moved to the Trash) is read again after an undo
// before the files are indexed anew: nothing is removed or inserted, and the list stays empty.
TEST(LibraryListEdits, AnEmptyListStaysEmptyOrTakesWhatIsInserted) {
    const LibraryList one(std::vector<LibraryRecord>{file(1, 10)});
    const LibraryList none = one.edited({0}, {});
    EXPECT_TRUE(pathsIn(none).empty());
    EXPECT_TRUE(pathsIn(none.edited({}, {})).empty());
    EXPECT_TRUE(pathsIn(LibraryList().edited({}, {})).empty());
    EXPECT_EQ(pathsIn(none.edited({}, {file(2, 20)})), std::vector<std::string>{"/r/f2.txt"});
}

TEST(LibraryFilesModel, ServesTheRecordRoles) {
    LibraryFilesModel model;
    LibraryRecord record = file(1, 1'700'000'000, "some text");
    record.setExtras("https://example.com/a", 1'600'000'000.5, std::nullopt);
    model.setLibrary(std::make_shared<const LibraryList>(std::vector<LibraryRecord>{record}));
    const QModelIndex index = model.index(0);
    const auto roles = model.roleNames();
    EXPECT_EQ(model.data(index, roles.key("name")).toString(), "f1.txt");
    EXPECT_EQ(model.data(index, roles.key("kind")).toString(), "document");
    EXPECT_EQ(model.data(index, roles.key("hasText")).toBool(), true);
    EXPECT_EQ(model.data(index, roles.key("textLength")).toLongLong(), 9);
    EXPECT_EQ(model.data(index, roles.key("sourceURL")).toString(), "https://example.com/a");
    EXPECT_EQ(model.data(index, roles.key("modifiedAt")).toDateTime().toSecsSinceEpoch(),
              1'700'000'000);
    EXPECT_EQ(model.data(index, roles.key("downloadedAt")).toDateTime().toMSecsSinceEpoch(),
              1'600'000'000'500);
    const auto item = model.data(index, roles.key("file")).value<FileItem>();
    EXPECT_TRUE(item.valid());
    EXPECT_EQ(item.record(), record);
    EXPECT_FALSE(model.data(model.index(1), roles.key("name")).isValid());
}

TEST(ValueList, AppliesChangesAsInsertsRemovalsAndChangesAndPassesTheTester) {
    ValueList<std::string> model({{Qt::UserRole + 1, "text"}},
                                 [](const std::string& value, int role) -> QVariant {
                                     if (role != Qt::UserRole + 1 && role != Qt::DisplayRole)
                                         return {};
                                     return QString::fromStdString(value);
                                 });
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    struct Step {
        std::vector<std::string> list;
        int inserts, removals, changes;
    };
    const std::vector<Step> steps = {
        {{"a", "b", "c"}, 1, 0, 0},
        {{"a", "x", "c"}, 0, 0, 1},
        {{"a", "x", "y", "c"}, 1, 0, 0},
        {{"c"}, 0, 1, 0},
        {{"q", "r"}, 1, 1, 0},
        {{"q", "r", "s", "t"}, 1, 0, 0},
        {{"s", "t"}, 0, 1, 0},
        {{"a", "b", "c", "d", "e"}, 1, 1, 0},
        {{}, 0, 1, 0},
    };
    for (const auto& step : steps) {
        inserted.clear();
        removed.clear();
        changed.clear();
        model.set(step.list);
        EXPECT_EQ(model.items(), step.list);
        EXPECT_EQ(inserted.count(), step.inserts);
        EXPECT_EQ(removed.count(), step.removals);
        EXPECT_EQ(changed.count(), step.changes);
    }
    model.append({"m", "n"});
    EXPECT_EQ(model.items(), (std::vector<std::string>{"m", "n"}));
    EXPECT_EQ(resets.count(), 0);
}

// The values the model publishes to QML follow its C++ state.
struct ListsHarness : test::ModelHarness {
    std::vector<std::string> roots = connect({"Docs", "Notes"});

    ListsHarness() { open(); }
    void refresh() {
        model->refresh();
        settle();
    }
    // The published record of `path`.
    LibraryRecord published(const std::string& path) const {
        for (const auto& record : *model->files())
            if (record.path == path)
                return record;
        return {};
    }
};

TEST(AppModelLists, QmlFacingValuesFollowTheModel) {
    ListsHarness h;
    h.store().upsert(record(h.roots[0], "a.txt", 10, "alpha"));
    h.refresh();
    QSignalSpy selected(h.model.get(), &AppModel::selectedFileChanged);
    h.model->setSelectedFile(std::optional(h.published(h.roots[0] + "/a.txt")));
    EXPECT_EQ(h.model->property("selectedFile").value<FileItem>().name(), "a.txt");
    h.model->setSelectedFile(std::optional(h.published(h.roots[0] + "/a.txt"))); // same: no notice
    EXPECT_EQ(selected.count(), 1);
    h.model->setSelectedFile(std::optional<LibraryRecord>());
    EXPECT_FALSE(h.model->property("selectedFile").value<FileItem>().valid());

    h.model->setProperty("section", QVariant::fromValue(AppSection::files));
    EXPECT_EQ(h.model->section(), AppSection::files);
    h.model->setProperty("libraryKind", QStringLiteral("pdf"));
    EXPECT_EQ(h.model->libraryKind(), FileKind::pdf);
    EXPECT_EQ(h.model->property("librarySummary").toMap().value("itemCount").toLongLong(), 1);

    QSignalSpy access(h.model.get(), &AppModel::libraryAccessChanged);
    h.model->removeRoot(h.model->roots()[1]);
    h.settle();
    ASSERT_GE(access.count(), 1);
    EXPECT_EQ(access[0][0].toStringList(), QStringList{QString::fromStdString(h.roots[0])});
}

} // namespace
} // namespace tamrel
