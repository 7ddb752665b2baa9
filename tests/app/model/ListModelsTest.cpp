#include "model/FileItem.h"
#include "support/ModelHarness.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace tamrel {
namespace {

using test::record;

LibraryRecord file(int number, Date modified, const std::string& text = {}) {
    return LibraryRecord::from(record("/r", "f" + std::to_string(number) + ".txt", modified, text));
}

std::vector<std::string> pathsIn(const LibraryList& list) {
    std::vector<std::string> paths;
    for (const auto& record : list)
        paths.push_back(record.path);
    return paths;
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
    h.model->folders()->removeRoot(h.model->folders()->roots()[1]);
    h.settle();
    ASSERT_GE(access.count(), 1);
    EXPECT_EQ(access[0][0].toStringList(), QStringList{QString::fromStdString(h.roots[0])});
}

} // namespace
} // namespace tamrel
