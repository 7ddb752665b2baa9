// What the library tells once a file action reviewed from it is done: one line in its bottom bar,
// shown and heard once, which the next action's outcome replaces; a Trash that stopped says what
// stayed and why, and takes away only the files that moved.

#include "actions/FileActionService.h"
#include "common/SystemError.h"
#include "model/AppPlans.h"
#include "screens/library/LibraryWindow.h"
#include "support/AppModelTestAccess.h"
#include "view_support/AnnouncedNames.h"

#include <QFileInfo>
#include <QQuickItem>
#include <QTest>
#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string_view>

namespace tamrel::test {
namespace {

QString outcomeLine(const LibraryWindow& w) {
    QQuickItem* line = w.item("library-action-outcome");
    return line && line->isVisible() ? line->property("text").toString() : QString();
}

bool confirmReview(LibraryWindow& w) {
    if (!w.waitFor([&] { return w.sheetOpen(); }))
        return false;
    QMetaObject::invokeMethod(w.find("confirm-file-action"), "clicked");
    return w.waitFor([&] { return !w.sheetOpen(); });
}

// A file moved to the Trash from the bottom bar, then the next one renamed from the inspector
// (typed in its sheet, Return): the rename's line replaces the Trash's, and each is heard once.
TEST(LibraryActionOutcome, ARenameFromTheInspectorReplacesTheTrashLineAndIsHeardOnce) {
    LibraryWindow w;
    QQuickItem* rows = w.showFiles(LibraryController::List, "library-table-rows");
    ASSERT_NE(rows, nullptr) << "the files did not appear";
    AlertedNames alerts(w.harness.engine());
    ASSERT_TRUE(alerts.listening());

    w.click(LibraryWindow::itemAt(rows, 0));
    QQuickItem* review = nullptr;
    ASSERT_TRUE(w.waitFor([&] {
        review = w.item("library-review-trash");
        return review && review->isVisible();
    }));
    QMetaObject::invokeMethod(review, "clicked");
    ASSERT_TRUE(confirmReview(w)) << "the Trash was not reviewed";
    const QString moved = QStringLiteral("Moved 1 file to the Trash");
    ASSERT_TRUE(w.waitFor([&] { return outcomeLine(w) == moved; })) << outcomeLine(w).toStdString();

    ASSERT_TRUE(w.waitFor([&] { return rows->property("count").toInt() == 2; }));
    const QString before = LibraryWindow::pathAt(rows, 0);
    const QString after = QFileInfo(before).absolutePath() + QStringLiteral("/renamed <b>.txt");
    w.click(LibraryWindow::itemAt(rows, 0));
    QQuickItem* rename = nullptr;
    ASSERT_TRUE(w.waitFor([&] {
        rename = w.item("inspector-rename");
        return rename && rename->isVisible();
    })) << "the inspector did not open";
    QMetaObject::invokeMethod(rename, "clicked");
    QQuickItem* field = nullptr;
    ASSERT_TRUE(w.waitFor([&] {
        field = w.item("rename-field");
        return field && field->isVisible() && field->hasActiveFocus();
    }));
    QTest::keyClick(w.window, Qt::Key_A, Qt::ControlModifier);
    for (const char key : std::string_view("renamed <b>.txt"))
        QTest::keyClick(w.window, key);
    QTest::keyClick(w.window, Qt::Key_Return);
    ASSERT_TRUE(confirmReview(w)) << "the rename was not reviewed";
    ASSERT_TRUE(w.waitFor([&] { return QFileInfo::exists(after); })) << "the file was not renamed";

    // The new name as written, markup and all.
    const QString renamed = QStringLiteral("Renamed to \u201crenamed <b>.txt\u201d");
    ASSERT_TRUE(w.waitFor([&] { return outcomeLine(w) == renamed; }))
        << outcomeLine(w).toStdString();
    w.settleEvents();
    EXPECT_EQ(w.item("library-action-outcome")->property("textFormat").toInt(), Qt::PlainText);
    EXPECT_EQ(alerts.count(renamed), 1) << alerts.names.join(u" | ").toStdString();
    EXPECT_EQ(alerts.count(moved), 1) << alerts.names.join(u" | ").toStdString();
}

// A Trash asked for elsewhere while the library shows its file (Quick Search's file menu shows the
// file here and opens the review over the library) says what it moved there, shown and heard once.
TEST(LibraryActionOutcome, ATrashAskedForElsewhereSaysWhatItMovedWhereTheFileShows) {
    LibraryWindow w;
    QQuickItem* rows = w.showFiles(LibraryController::Grid, "library-grid");
    ASSERT_NE(rows, nullptr) << "the files did not appear";
    AlertedNames alerts(w.harness.engine());
    ASSERT_TRUE(alerts.listening());
    const std::string path = LibraryWindow::pathAt(rows, 1).toStdString();
    std::vector<LibraryRecord> chosen;
    for (const LibraryRecord& record : *w.model->files())
        if (record.path == path)
            chosen.push_back(record);
    ASSERT_EQ(chosen.size(), 1u);

    w.model->plans()->proposeTrash(chosen);
    ASSERT_TRUE(confirmReview(w)) << "the Trash was not reviewed";
    ASSERT_TRUE(w.waitFor([&] { return !QFileInfo::exists(QString::fromStdString(path)); }));
    const QString moved = QStringLiteral("Moved 1 file to the Trash");
    EXPECT_TRUE(w.waitFor([&] { return outcomeLine(w) == moved; })) << outcomeLine(w).toStdString();
    w.settleEvents();
    EXPECT_EQ(alerts.count(moved), 1) << alerts.names.join(u" | ").toStdString();
}

// A Trash of the three files, chosen together, that stops before the second file moves.
struct StoppedTrashCase {
    const char* name;
    // What stops the run as the second file is about to move (its path given): it throws.
    std::function<void(const std::string& journal, const std::string& path)> stop;
    // What the outcome line says after "Moved 1 file to the Trash. 2 files were not moved: ".
    std::function<QString(const std::string& path)> reason;
    // Whether the index takes no change either while the Trash runs and its list is read again
    // (another writer holds it, as a full disk refuses its writes): the moved file stays among
    // its rows, and still leaves the selection.
    bool indexRefusesChanges = false;
};

void PrintTo(const StoppedTrashCase& test, std::ostream* out) {
    *out << test.name;
}

class LibraryStoppedTrash : public testing::TestWithParam<StoppedTrashCase> {};

TEST_P(LibraryStoppedTrash, SaysWhatStayedAndWhyAndListsOnlyTheFilesLeft) {
    const StoppedTrashCase& test = GetParam();
    LibraryWindow w;
    QQuickItem* rows = w.showFiles(LibraryController::List, "library-table-rows");
    ASSERT_NE(rows, nullptr) << "the files did not appear";
    AlertedNames alerts(w.harness.engine());
    ASSERT_TRUE(alerts.listening());
    std::vector<LibraryRecord> chosen(w.model->files()->begin(), w.model->files()->end());
    std::set<std::string> all;
    for (const LibraryRecord& record : chosen)
        all.insert(record.path);
    ASSERT_EQ(all.size(), 3u);
    w.model->setSelectedIDs(all);

    FileActionService* service = AppModelTestAccess::actionService(*w.model);
    ASSERT_NE(service, nullptr);
    const std::string journal = service->journalPath();
    int moving = 0;
    std::string stoppedAt;
    service->setHooks({.beforeMove = [&](const PlannedFileAction& item) {
        if (++moving == 2) {
            stoppedAt = item.sourcePath;
            test.stop(journal, item.sourcePath);
        }
    }});
    w.model->plans()->proposeTrash(chosen);
    sqlite3* writer = nullptr;
    if (test.indexRefusesChanges) {
        ASSERT_EQ(sqlite3_open((w.models.dataDirectory + "/index.sqlite").c_str(), &writer),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(writer);
    }
    struct Release {
        sqlite3* writer;
        ~Release() {
            if (writer) {
                sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
                sqlite3_close(writer);
            }
        }
    } release{writer};
    ASSERT_TRUE(confirmReview(w)) << "the Trash was not reviewed";

    ASSERT_TRUE(w.waitFor([&] { return !stoppedAt.empty(); })) << "the run never stopped";
    const QString said = QStringLiteral("Moved 1 file to the Trash. 2 files were not moved: ") +
                         test.reason(stoppedAt);
    EXPECT_TRUE(w.waitFor([&] { return outcomeLine(w) == said; }))
        << outcomeLine(w).toStdString() << "\nwanted " << said.toStdString();
    // The file that moved leaves the list and the selection; the two that stayed are both still
    // listed and chosen.
    std::set<std::string> left;
    for (const std::string& path : all)
        if (std::filesystem::exists(path))
            left.insert(path);
    EXPECT_EQ(left.size(), 2u);
    if (!test.indexRefusesChanges) {
        EXPECT_TRUE(w.waitFor([&] { return rows->property("count").toInt() == 2; }))
            << rows->property("count").toInt();
    }
    // The index's writes each wait a while for the writer that holds it before they fail.
    bool chosenLeft = false;
    for (int wait = 0; wait < 3 && !chosenLeft; ++wait)
        chosenLeft = w.waitFor([&] { return w.model->selectedIDs() == left; });
    EXPECT_TRUE(chosenLeft) << w.model->selectedIDs().size();
    w.settleEvents();
    EXPECT_EQ(alerts.count(said), 1) << alerts.names.join(u" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Library, LibraryStoppedTrash,
    testing::Values(
        // The disk of Tamrel's data fills up: the journal can record neither the move nor the
        // stop (something stands where it would be written whole).
        StoppedTrashCase{"dataDiskFull",
                         [](const std::string& journal, const std::string&) {
                             std::filesystem::rename(journal, journal + ".aside");
                             std::filesystem::create_directories(journal + "/occupied");
                             throwSystemError(journal, ENOSPC);
                         },
                         [](const std::string&) {
                             return QStringLiteral(
                                 "The disk that holds Tamrel\u2019s data is full.");
                         }},
        // The same, with the index taking no change either.
        StoppedTrashCase{"dataDiskFullAndIndexToo",
                         [](const std::string& journal, const std::string&) {
                             std::filesystem::rename(journal, journal + ".aside");
                             std::filesystem::create_directories(journal + "/occupied");
                             throwSystemError(journal, ENOSPC);
                         },
                         [](const std::string&) {
                             return QStringLiteral(
                                 "The disk that holds Tamrel\u2019s data is full.");
                         },
                         true},
        // The disk of the file, where its Trash is, fills up as its Trash entry is reserved.
        StoppedTrashCase{"filesDiskFull",
                         [](const std::string&, const std::string& path) {
                             throwSystemError(path + ".trashinfo", ENOSPC);
                         },
                         [](const std::string& path) {
                             return QStringLiteral("The disk that holds \u201c") +
                                    QString::fromStdString(path) +
                                    QStringLiteral("\u201d is full.");
                         }}),
    [](const testing::TestParamInfo<StoppedTrashCase>& param) {
        return std::string(param.param.name);
    });

} // namespace
} // namespace tamrel::test
