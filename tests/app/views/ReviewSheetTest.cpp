/*
 * Checks the review sheet against a real model, in a small window without the rest of the
 * application. A test gives the model a hand-made plan through AppModelTestAccess, waits until the
 * sheet reports itself open, and then reads its items by object name or sends it keys. The work
 * that a confirmation starts stays queued in the harness's executor until models.settle() runs it,
 * so a test can look at the sheet in the middle of a confirmation; settleEvents() lets the window
 * catch up without ending that work. Each test builds its own models and window, so they share no
 * state.
 */
#include "support/AppModelTestAccess.h"
#include "support/ModelHarness.h"
#include "view_support/Eventually.h"
#include "view_support/MainWindowFixture.h"
#include "view_support/ViewHost.h"

#include <QFont>
#include <QHostAddress>
#include <QQuickItem>
#include <QTcpServer>

namespace tamrel::test {
namespace {

// The review sheet alone over the model, in a window of the main window's smallest size: what
// the sheet does needs nothing else of the window, which takes several times as long to build.
const QByteArray kSheet = R"(
import QtQuick
import Tamrel
import Tamrel.views
Window {
    width: 900; height: 620
    PlanReview { id: planReview; model: AppContext.model }
    ActionReviewSheet { review: planReview }
}
)";

// The main window's smallest size as a 1366 by 768 screen shows it at 150 per cent.
const QByteArray kScaledSheet =
    QByteArray(kSheet).replace("width: 900; height: 620", "width: 910; height: 512");

// The order of the members matters: the model comes out of `models`, the host is given its
// address, and `window` is filled from the host. On destruction the host goes before the model.
struct SheetFixture {
    ModelHarness models;
    AppModel& model = models.open();
    ViewHost host{&model};
    QQuickWindow* window;

    // A constructor cannot use ASSERT, so a missing window just ends it early and is left for the
    // test to report. The window has to be active before keys are sent, or they may reach no item.
    explicit SheetFixture(const QByteArray& source = kSheet) : window(host.show(source)) {
        if (!window)
            return;
        window->requestActivate();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    }

    QObject* find(const char* name) const { return host.find(name); }
    static void settleEvents() { MainWindowFixture::settleEvents(); }
};

// The id also makes the title, so an id of "A" shows as "Plan A". It is read from `made` because
// the parameter has been moved from by then.
ActionPlan plan(std::string id, std::vector<PlannedFileAction> items,
                std::vector<RetainedFile> kept = {}) {
    ActionPlan made;
    made.id = std::move(id);
    made.title = "Plan " + made.id;
    made.items = std::move(items);
    made.retainedFiles = std::move(kept);
    return made;
}

PlannedFileAction trash(std::string path) {
    return {std::move(path), std::nullopt, FileOperation::trash, {}};
}

QString text(QObject* item) {
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

bool sheetOpen(SheetFixture& fixture) {
    QObject* sheet = fixture.find("action-review-sheet");
    return sheet && sheet->property("opened").toBool();
}

TEST(ReviewSheetTest, ShowsTheProposedPlanWithTheTextsOfItsKind) {
    SheetFixture fixture;
    ASSERT_NE(fixture.window, nullptr);
    // Two changes and one kept copy: the count below reads 2, since a kept file is shown but not
    // selected, and the kept copy takes row 0 ahead of both changes.
    AppModelTestAccess::propose(fixture.model, plan("A", {trash("/h/one.txt"), trash("/h/two.txt")},
                                                    {{"/h/keep.txt", {}}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheetOpen(fixture); }));

    EXPECT_EQ(text(fixture.find("review-plan-title")), QStringLiteral("Plan A"));
    EXPECT_EQ(text(fixture.find("review-count")), QStringLiteral("2 files selected"));
    EXPECT_EQ(text(fixture.find("confirm-file-action")), QStringLiteral("Move to Trash"));
    EXPECT_FALSE(fixture.find("review-vault-note")->property("visible").toBool());
    QObject* firstRow = fixture.find("review-row-0");
    ASSERT_NE(firstRow, nullptr);
    EXPECT_EQ(text(QmlHarness::find(firstRow, QStringLiteral("review-row-label"))),
              QStringLiteral("Keep this copy"));

    // Set while the sheet is open, so the note has to follow the model's flag without a new plan.
    AppModelTestAccess::setIsVaultOriginalReview(fixture.model, true);
    EXPECT_TRUE(fixture.find("review-vault-note")->property("visible").toBool());
}

// The heading carries the shield at the second title size, every row the symbol of what happens
// to its file, and the vault note the info symbol.
TEST(ReviewSheetTest, MarksTheHeadingRowsAndVaultNoteWithTheirSymbols) {
    SheetFixture fixture;
    ASSERT_NE(fixture.window, nullptr);
    PlannedFileAction rename = {"/h/old.txt", "/h/new.txt", FileOperation::rename, {}};
    AppModelTestAccess::propose(fixture.model,
                                plan("A", {trash("/h/one.txt"), rename}, {{"/h/keep.txt", {}}}));
    AppModelTestAccess::setIsVaultOriginalReview(fixture.model, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheetOpen(fixture); }));

    const auto symbolOf = [](QObject* item) {
        return item ? item->property("symbol").toString() : QStringLiteral("<missing>");
    };
    QObject* heading = fixture.find("review-heading");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->property("font").value<QFont>().pixelSize(), 17);
    EXPECT_EQ(symbolOf(fixture.find("review-heading-symbol")), u"checkmark.shield");
    EXPECT_EQ(symbolOf(fixture.find("review-vault-note-symbol")), u"info.circle");
    // The kept copy comes first although the plan holds it in a separate list, then the items in
    // the order the plan gives them, here trash and rename.
    const std::vector<const char*> expected = {"checkmark.shield", "trash", "pencil"};
    for (std::size_t index = 0; index < expected.size(); ++index) {
        const std::string name = "review-row-" + std::to_string(index);
        QObject* row = nullptr;
        // A list creates its rows as it lays itself out, so a row may not exist yet when the sheet
        // is open. The lookup is repeated and leaves what it found in `row`.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            row = fixture.find(name.c_str());
            return row != nullptr;
        })) << index;
        EXPECT_EQ(symbolOf(QmlHarness::find(row, QStringLiteral("review-row-symbol"))),
                  QString::fromLatin1(expected[index]))
            << index;
    }
}

TEST(ReviewSheetTest, EscapeCancelsAndReturnDoesNotConfirm) {
    SheetFixture fixture;
    ASSERT_NE(fixture.window, nullptr);
    fixture.models.settle(); // the start-up's folder checks, so only a confirmation could wait
    AppModelTestAccess::propose(fixture.model, plan("A", {trash("/h/one.txt")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheetOpen(fixture); }));

    // Return is the main key and Enter the one on the keypad; Qt reports them as different keys,
    // so both are tried.
    QTest::keyClick(fixture.window, Qt::Key_Return);
    QTest::keyClick(fixture.window, Qt::Key_Enter);
    SheetFixture::settleEvents();
    EXPECT_TRUE(fixture.model.plans()->proposedPlan().has_value());
    EXPECT_FALSE(fixture.find("review-progress")->property("visible").toBool());
    EXPECT_EQ(fixture.models.executor->pending(), 0u) << "a confirmation started";

    QTest::keyClick(fixture.window, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheetOpen(fixture); }));
    // Closing must also withdraw the plan from the model, not just hide the sheet.
    EXPECT_FALSE(fixture.model.plans()->proposedPlan().has_value());
}

TEST(ReviewSheetTest, ANewPlanReplacesTheReviewAndALateConfirmationLeavesItAlone) {
    SheetFixture fixture;
    ASSERT_NE(fixture.window, nullptr);
    AppModelTestAccess::propose(fixture.model, plan("A", {trash("/h/one.txt")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheetOpen(fixture); }));

    // Emits the button's signal directly, so neither focus nor mouse position plays a part. Just
    // the events are settled afterwards: the confirmation of A stays queued until models.settle()
    // near the end.
    QMetaObject::invokeMethod(fixture.find("confirm-file-action"), "clicked");
    SheetFixture::settleEvents();
    // The model took A off review; the sheet stays with its spinner, and cannot be cancelled.
    EXPECT_FALSE(fixture.model.plans()->proposedPlan().has_value());
    EXPECT_TRUE(sheetOpen(fixture));
    EXPECT_TRUE(fixture.find("review-progress")->property("visible").toBool());
    EXPECT_FALSE(fixture.find("cancel-file-action")->property("enabled").toBool());
    // Escape closes an idle sheet, but here a confirmation is already under way, so it has to be
    // ignored.
    QTest::keyClick(fixture.window, Qt::Key_Escape);
    SheetFixture::settleEvents();
    EXPECT_TRUE(sheetOpen(fixture));

    // B arrives while A is still unfinished. The sheet must drop A's busy state, as the enabled
    // cancel button shows, and take its texts from B, whose one item is a rename.
    AppModelTestAccess::propose(fixture.model,
                                plan("B", {{"/h/two.txt", "/h/2.txt", FileOperation::rename, {}}}));
    SheetFixture::settleEvents();
    EXPECT_EQ(text(fixture.find("review-plan-title")), QStringLiteral("Plan B"));
    EXPECT_EQ(text(fixture.find("confirm-file-action")), QStringLiteral("Rename file"));
    EXPECT_TRUE(fixture.find("cancel-file-action")->property("enabled").toBool());

    // A's confirmation ends now: B stays under review and the sheet stays open.
    fixture.models.settle();
    SheetFixture::settleEvents();
    ASSERT_TRUE(fixture.model.plans()->proposedPlan().has_value());
    EXPECT_EQ(fixture.model.plans()->proposedPlan()->id, "B");
    EXPECT_TRUE(sheetOpen(fixture));
}

// However many files a plan holds, its buttons stay inside a short window and the list scrolls.
TEST(ReviewSheetTest, KeepsTheButtonsInsideAShortWindow) {
    struct Case {
        int files;
        bool vaultNote;
    };
    // Six files with and without the vault note, which takes up room of its own, then forty, for
    // which 512 pixels would leave under 13 each.
    for (const Case& test : {Case{6, false}, Case{6, true}, Case{40, true}}) {
        SCOPED_TRACE(test.files);
        SheetFixture fixture(kScaledSheet);
        ASSERT_NE(fixture.window, nullptr);
        // 768 / 1.5 = 512. The source is made by replacing text, and a replace that finds no match
        // changes nothing, so this catches a window still 620 high.
        ASSERT_EQ(fixture.window->height(), 512);
        std::vector<PlannedFileAction> items;
        for (int index = 0; index < test.files; ++index)
            items.push_back(trash("/home/someone/Downloads/a-rather-long-file-name-" +
                                  std::to_string(index) + ".pdf"));
        AppModelTestAccess::propose(fixture.model, plan("A", std::move(items)));
        AppModelTestAccess::setIsVaultOriginalReview(fixture.model, test.vaultNote);
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheetOpen(fixture); }));
        SheetFixture::settleEvents();

        // The sheet's layout settles over a few frames once it opens.
        const QRectF inside(QPointF(0, 0), QSizeF(fixture.window->size()));
        for (const char* name : {"confirm-file-action", "cancel-file-action"}) {
            auto* button = qobject_cast<QQuickItem*>(fixture.find(name));
            ASSERT_NE(button, nullptr) << name;
            // A function rather than a value, so that each try of the check below measures the
            // button anew while the layout moves.
            const auto place = [button] {
                return button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
            };
            ASSERT_EVENTUALLY(inside.contains(place()))
                << name << " lies at " << place().y() << " to " << place().bottom();
        }
        auto* rows = fixture.find("review-rows");
        ASSERT_NE(rows, nullptr);
        // Keeping the buttons visible must not squeeze the list down to nothing.
        EXPECT_GT(rows->property("height").toReal(), 0.0);
        if (test.files > 6) {
            EXPECT_GT(rows->property("contentHeight").toReal(), rows->property("height").toReal())
                << "the list scrolls";
        }
    }
}

// A list of three rows with a button each beside the sheet, as a page that a confirmed plan
// changes under it.
const QByteArray kSheetOverList = R"(
import QtQuick
import QtQuick.Controls
import Tamrel
import Tamrel.views
Window {
    width: 900; height: 620
    function removeRow(row) { rows.remove(row) }
    Button { objectName: "outside"; text: "Outside" }
    ListView {
        objectName: "rows"
        y: 60; width: 300; height: 400
        model: ListModel {
            id: rows
            ListElement { name: "a" }
            ListElement { name: "b" }
            ListElement { name: "c" }
        }
        delegate: Button {
            required property string name
            objectName: "row-" + name
            text: name
            height: 40
        }
    }
    PlanReview { id: planReview; model: AppContext.model }
    ActionReviewSheet { review: planReview }
}
)";

// When the control the sheet was opened from is gone once it closes, the keyboard goes to the
// nearest control around it in its list, whether the control went while the sheet was open or
// just after.
// A list of files taller than the sheet's room is read and scrolled by keyboard: Tab reaches it,
// the arrows, End, Home and the page keys move from file to file and bring the file into view.
TEST(ReviewSheetTest, TheFilesAreReachedAndScrolledByKeyboard) {
    SheetFixture fixture(kScaledSheet);
    ASSERT_NE(fixture.window, nullptr);
    std::vector<PlannedFileAction> items;
    for (int number = 1; number <= 8; ++number)
        items.push_back(trash("/h/file-" + std::to_string(number) + ".txt"));
    AppModelTestAccess::propose(fixture.model, plan("K", items));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheetOpen(fixture); }));
    auto* rows = qobject_cast<QQuickItem*>(fixture.find("review-rows"));
    ASSERT_NE(rows, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows->property("count").toInt() == 8; }));
    // If all rows fitted, nothing would need to scroll and the checks on each row's position would
    // prove nothing.
    ASSERT_LT(rows->height(), rows->property("contentHeight").toDouble()) << "every file fits";

    QStringList stops;
    for (int tab = 0; tab < 8 && !rows->hasActiveFocus(); ++tab) {
        QTest::keyClick(fixture.window, Qt::Key_Tab);
        QQuickItem* focused = fixture.window->activeFocusItem();
        stops << (focused ? focused->objectName() : QStringLiteral("none"));
    }
    ASSERT_TRUE(rows->hasActiveFocus()) << stops.join(u',').toStdString();
    // A row of -1 stands for a target that depends on the page size and is checked against the row
    // before it. The run goes 0, 1, 7, 0, then some row p below the top, then p - 1.
    const struct {
        Qt::Key key;
        int row;
    } moves[] = {{Qt::Key_Down, 1},
                 {Qt::Key_End, 7},
                 {Qt::Key_Home, 0},
                 {Qt::Key_PageDown, -1},
                 {Qt::Key_Up, -1}};
    int before = rows->property("currentIndex").toInt();
    ASSERT_EQ(before, 0);
    for (const auto& move : moves) {
        SCOPED_TRACE(QKeySequence(move.key).toString().toStdString());
        QTest::keyClick(fixture.window, move.key);
        fixture.settleEvents();
        const int row = rows->property("currentIndex").toInt();
        if (move.row >= 0)
            EXPECT_EQ(row, move.row);
        else if (move.key == Qt::Key_PageDown)
            EXPECT_GT(row, before);
        else
            EXPECT_EQ(row, before - 1);
        auto* current = rows->property("currentItem").value<QQuickItem*>();
        ASSERT_NE(current, nullptr);
        // Mapped into the list itself, whose frame stays put while its content scrolls, so the
        // rectangle shows where the row is seen. It must lie between 0 and the list's height, with
        // one pixel allowed for rounding.
        const QRectF shown = current->mapRectToItem(rows, current->boundingRect());
        EXPECT_GE(shown.top(), -1.0);
        EXPECT_LE(shown.bottom(), rows->height() + 1.0);
        before = row;
    }
}

// Opens the sheet with the focus on row-b, removes that row before or after the sheet closes, and
// expects row-c both times, the row that moves up into the place row-b had. Landing on row-a or on
// the outside button counts as a failure.
TEST(ReviewSheetTest, AClosedSheetGivesTheFocusToAControlThatIsStillThere) {
    for (const bool removedWhileOpen : {true, false}) {
        SCOPED_TRACE(removedWhileOpen ? "removed while open" : "removed after closing");
        ModelHarness models;
        AppModel& model = models.open();
        models.settle();
        ViewHost host{&model};
        QQuickWindow* window = host.show(kSheetOverList);
        ASSERT_NE(window, nullptr);
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QQuickItem* focused = nullptr;
        ASSERT_EVENTUALLY((focused = qobject_cast<QQuickItem*>(host.find("row-b"))) != nullptr);
        focused->forceActiveFocus(Qt::TabFocusReason);
        ASSERT_TRUE(focused->hasActiveFocus());

        AppModelTestAccess::propose(model, plan("A", {trash("/h/one.txt")}));
        QObject* sheet = host.find("action-review-sheet");
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }));
        // Index 1 is row-b. A QML function without parameter types takes QVariant arguments, so
        // the number has to be passed as one for the call to be found.
        if (removedWhileOpen)
            QMetaObject::invokeMethod(window, "removeRow", Q_ARG(QVariant, 1));
        QTest::keyClick(window, Qt::Key_Escape);
        // Waits on `visible`, not `opened`: a Qt Quick Controls popup stops being opened when its
        // exit transition starts and stays visible until it ends. Removing the row sooner would
        // not test the case after closing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->property("visible").toBool(); }));
        if (!removedWhileOpen)
            QMetaObject::invokeMethod(window, "removeRow", Q_ARG(QVariant, 1));
        EXPECT_TRUE(QTest::qWaitFor([&] {
            QQuickItem* now = window->activeFocusItem();
            return now && now->objectName() == QStringLiteral("row-c");
        })) << (window->activeFocusItem() ? window->activeFocusItem()->objectName().toStdString()
                                          : "<none>");
    }
}

TEST(ReviewSheetTest, ShowsMarkupInAFileNameAsTextAndFetchesNothing) {
    // Listens on the loopback address at a free port picked by the system. The port goes into the
    // file name, so loading the image would connect here.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const std::string name =
        "<img src=\"http://127.0.0.1:" + std::to_string(server.serverPort()) + "/x.png\">.pdf";
    SheetFixture fixture;
    ASSERT_NE(fixture.window, nullptr);
    AppModelTestAccess::propose(fixture.model, plan("<b>A</b>", {trash("/h/" + name)}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheetOpen(fixture); }));

    QObject* path =
        QmlHarness::find(fixture.find("review-row-0"), QStringLiteral("review-row-path"));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(text(path), QString::fromStdString("/h/" + name));
    // 0 is PlainText. The text property returns the same string in any format, so comparing it
    // would pass even if the markup were rendered.
    EXPECT_EQ(path->property("textFormat").toInt(), 0) << "not plain text";
    EXPECT_EQ(text(fixture.find("review-plan-title")), QStringLiteral("Plan <b>A</b>"));
    // Grabbing makes the window render a frame, so the texts have been drawn before the wait
    // below. That wait is expected to run out, which costs each passing run its 300 milliseconds.
    const QImage frame = fixture.window->grabWindow();
    EXPECT_FALSE(frame.isNull());
    // A fetch would be a connection: wait for one while the window goes on running.
    EXPECT_FALSE(QTest::qWaitFor([&] { return server.hasPendingConnections(); }, 300));
}

} // namespace
} // namespace tamrel::test
