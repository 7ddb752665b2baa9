#include "model/FileItem.h"
#include "model/LibraryFilesModel.h"
#include "model/RecordRoles.h"
#include "model/ValueListModel.h"
#include "support/AppModelTestAccess.h"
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

// The model's own lists, driven through the model: rows come and go without resets, and the
// tester watches every list throughout.
struct ListsHarness : test::ModelHarness {
    std::vector<std::string> roots = connect({"Docs", "Notes"});
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    std::vector<std::unique_ptr<QSignalSpy>> resets;

    ListsHarness() {
        open();
        for (QAbstractListModel* list :
             {model->filesModel(), model->resultsModel(), model->rootsModel(), model->spacesModel(),
              model->savedSearchesModel(), model->actionsModel(), model->duplicatesModel()}) {
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                list, QAbstractItemModelTester::FailureReportingMode::Fatal));
            resets.push_back(std::make_unique<QSignalSpy>(list, &QAbstractItemModel::modelReset));
        }
    }
    void refresh() {
        model->refresh();
        settle();
    }
};

TEST(AppModelLists, EveryListFollowsTheModel) {
    ListsHarness h;
    EXPECT_EQ(h.model->rootsModel()->rowCount(), 2);
    for (int i = 0; i < 1500; ++i)
        h.store().upsert(record(h.roots[i % 2], "f" + std::to_string(i) + ".txt", 1000 + i));
    h.refresh();
    EXPECT_EQ(h.model->filesModel()->rowCount(), 1500);
    EXPECT_EQ(h.model->resultsModel()->rowCount(), 1000);

    // Changed, added and removed records.
    h.store().upsert(record(h.roots[0], "f10.txt", 5000, "now with text"));
    h.store().upsert(record(h.roots[1], "new.txt", 1200));
    h.store().remove({h.roots[1] + "/f11.txt"});
    h.refresh();
    EXPECT_EQ(pathsIn(*h.model->filesModel()), pathsIn(*h.model->files()));

    // Loading more results inserts rows.
    QSignalSpy inserted(h.model->resultsModel(), &QAbstractItemModel::rowsInserted);
    h.model->loadMoreResults();
    h.settle();
    EXPECT_EQ(h.model->resultsModel()->rowCount(), 1500);
    EXPECT_EQ(inserted.count(), 1);

    // Projects and saved searches.
    const QString project = h.model->createProject(QStringLiteral("Trip"));
    ASSERT_FALSE(project.isEmpty());
    h.model->addPathsToProject({QString::fromStdString(h.roots[0] + "/f10.txt")}, project);
    EXPECT_EQ(h.model->spacesModel()->rowCount(), 1);
    EXPECT_EQ(h.model->spacesModel()->data(h.model->spacesModel()->index(0),
                                           h.model->spacesModel()->roleNames().key("count")),
              1);
    h.model->renameProject(project, QStringLiteral("Trip 2"));
    h.model->setQuery(QStringLiteral("f1"));
    h.model->saveSearch(QStringLiteral("ones"));
    EXPECT_EQ(h.model->savedSearchesModel()->rowCount(), 1);
    h.model->removeSavedSearch(h.model->savedSearchesModel()
                                   ->data(h.model->savedSearchesModel()->index(0),
                                          h.model->savedSearchesModel()->roleNames().key("id"))
                                   .toString());
    EXPECT_EQ(h.model->savedSearchesModel()->rowCount(), 0);
    h.model->removeProject(project);
    EXPECT_EQ(h.model->spacesModel()->rowCount(), 0);

    // Disconnecting a folder removes its row and its records.
    h.model->disconnectFolder(QString::fromStdString(h.roots[1]));
    h.settle();
    EXPECT_EQ(h.model->rootsModel()->rowCount(), 1);
    EXPECT_EQ(pathsIn(*h.model->filesModel()), pathsIn(*h.model->files()));
    for (const auto& spy : h.resets)
        EXPECT_EQ(spy->count(), 0);
}

TEST(AppModelLists, QmlFacingValuesFollowTheModel) {
    ListsHarness h;
    h.store().upsert(record(h.roots[0], "a.txt", 10, "alpha"));
    h.refresh();
    QSignalSpy selected(h.model.get(), &AppModel::selectedFileChanged);
    h.model->selectFile(QString::fromStdString(h.roots[0] + "/a.txt"));
    EXPECT_EQ(h.model->property("selectedFile").value<FileItem>().name(), "a.txt");
    h.model->selectFile(QString::fromStdString(h.roots[0] + "/a.txt")); // same: no notice
    EXPECT_EQ(selected.count(), 1);
    h.model->selectFile({});
    EXPECT_FALSE(h.model->property("selectedFile").value<FileItem>().valid());

    h.model->setProperty("section", QVariant::fromValue(AppSection::files));
    EXPECT_EQ(h.model->section(), AppSection::files);
    h.model->setProperty("libraryKind", QStringLiteral("pdf"));
    EXPECT_EQ(h.model->libraryKind(), FileKind::pdf);
    EXPECT_EQ(h.model->property("librarySummary").toMap().value("itemCount").toLongLong(), 1);

    QSignalSpy texts(h.model.get(), &AppModel::textRead);
    const int request = h.model->requestText(QString::fromStdString(h.roots[0] + "/a.txt"));
    h.settle();
    ASSERT_EQ(texts.count(), 1);
    EXPECT_EQ(texts[0][0].toInt(), request);
    EXPECT_EQ(texts[0][2].toString(), "alpha");
    EXPECT_TRUE(texts[0][3].toBool());

    QSignalSpy evidence(h.model.get(), &AppModel::evidenceFound);
    h.model->requestEvidence(QStringLiteral("alpha"));
    h.settle();
    ASSERT_EQ(evidence.count(), 1);
    const auto citations = evidence[0][1].toList();
    ASSERT_EQ(citations.size(), 1);
    EXPECT_EQ(citations[0].toMap().value("file").value<FileItem>().name(), "a.txt");

    QSignalSpy found(h.model.get(), &AppModel::quickSearchFinished);
    h.model->requestQuickSearch(QStringLiteral("a"), 10);
    h.settle();
    ASSERT_EQ(found.count(), 1);
    EXPECT_EQ(found[0][1].toList().size(), 1);

    QSignalSpy access(h.model.get(), &AppModel::libraryAccessChanged);
    h.model->disconnectFolder(QString::fromStdString(h.roots[1]));
    h.settle();
    ASSERT_GE(access.count(), 1);
    EXPECT_EQ(access[0][0].toStringList(), QStringList{QString::fromStdString(h.roots[0])});
}

} // namespace
} // namespace tamrel
