// What the library tells once a file action reviewed from it is done: one line in its bottom bar,
// shown and heard once, which the next action's outcome replaces.

#include "model/AppPlans.h"
#include "screens/library/LibraryWindow.h"
#include "view_support/AnnouncedNames.h"

#include <QFileInfo>
#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>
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

} // namespace
} // namespace tamrel::test
