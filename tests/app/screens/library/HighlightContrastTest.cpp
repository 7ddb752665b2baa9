/*
 * Measures, in each listed theme and appearance, whether highlighted content stands out from what
 * is painted behind it. The fixture applies the theme before it creates the view; a test then
 * shows real QML, finds the live items and reads their colours through properties. Text must reach
 * a contrast of 4.5 and symbols or knobs 3.0. The two library tests feed the page from a
 * FakeLibrarySource and drive its tasks with a manual clock and executor, so they settle the
 * executor after each batch of changes and then wait for the rows to appear.
 */
#include "screens/library/FakeLibrarySource.h"
#include "screens/library/LibraryController.h"
#include "support/ManualClock.h"
#include "support/ManualExecutor.h"
#include "support/ModelHarness.h"
#include "view_support/Contrast.h"
#include "view_support/ViewHost.h"

#include <QQuickItem>
#include <QTest>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

QColor colorOf(QObject* item, const char* property = "color") {
    // A null item gives an invalid QColor instead of a crash, and so does a property that holds
    // nothing convertible to a colour.
    return item ? item->property(property).value<QColor>() : QColor();
}

struct Variant {
    const char* theme;
    const char* appearance;
};

class HighlightContrastTest : public testing::TestWithParam<Variant> {
protected:
    void SetUp() override {
        h.open();
        // Theme and appearance are set and settled before the host exists, so the view is built
        // with them from the start.
        h.model->settings()->setThemeChoice(QString::fromLatin1(GetParam().theme));
        h.model->settings()->setAppearance(QString::fromLatin1(GetParam().appearance));
        h.settle();
        host = std::make_unique<ViewHost>(h.model.get());
    }
    // Labels failure messages, for example "minimal dark".
    std::string variant() const {
        return std::string(GetParam().theme) + " " + GetParam().appearance;
    }

    // The library page in a window, its controller reading `source`.
    LibraryController* showLibrary(FakeLibrarySource& source) {
        // Returns null when the window cannot be shown or has no library controller, so callers
        // assert the result before using it.
        if (!host->show(R"(
import QtQuick
import Tamrel
import Tamrel.screens.library
Window { width: 1100; height: 700; LibraryPage { objectName: "page"; anchors.fill: parent } }
)"))
            return nullptr;
        auto* controller = qobject_cast<LibraryController*>(host->find("library-controller"));
        if (controller) {
            // The controller keeps working with `source` after this returns, so the caller must
            // fill it first and keep it in place while tasks run.
            controller->attach(&source, TaskServices{clock, executor});
            settle(*executor);
        }
        return controller;
    }

    // Declared before `host`, which is given a pointer to this harness's model: members are
    // destroyed in reverse order, so the host goes first.
    ModelHarness h;
    std::unique_ptr<ViewHost> host;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
};

// The highlighted option of a drop-down and the off knob of a switch read in every theme.
TEST_P(HighlightContrastTest, DropDownOptionsAndSwitchesReadInEveryTheme) {
    // currentIndex 1 makes "Date" the current option, the one highlighted when the list opens. The
    // window takes the surface colour so that the knob is measured against it below.
    QQuickWindow* window = host->show(R"(
import QtQuick
import Tamrel
import Tamrel.kit
Window {
    width: 400; height: 400
    color: AppPalette.surface
    KitComboBox { objectName: "combo"; width: 200; model: ["Name", "Date", "Size"]; currentIndex: 1 }
    KitSwitch { objectName: "switch"; y: 200; text: "Changed before" }
}
)");
    ASSERT_NE(window, nullptr);
    // The popup is reached through the combo's property, and the option is then searched from the
    // popup's own content item.
    QObject* popup = host->find("combo")->property("popup").value<QObject*>();
    ASSERT_NE(popup, nullptr);
    QMetaObject::invokeMethod(popup, "open");
    // `opened` turns true only once the popup is fully open, so the colours are not read in the
    // middle of its opening.
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->property("opened").toBool(); }));
    QObject* option = QmlHarness::find(popup->property("contentItem").value<QObject*>(),
                                       QStringLiteral("kit-combo-option-1"));
    ASSERT_NE(option, nullptr);
    ASSERT_TRUE(option->property("highlighted").toBool()) << "the current option is highlighted";
    const QColor fill = colorOf(option->property("background").value<QObject*>());
    const QColor text = colorOf(option->property("contentItem").value<QObject*>());
    // The fill must be opaque: through a translucent one the background would show, and the
    // contrast with the bare fill colour would mean nothing.
    EXPECT_EQ(fill.alpha(), 255) << variant();
    EXPECT_GE(contrast(text, fill), 4.5) << variant();

    const QColor knob = colorOf(host->find("kit-switch-knob"));
    const QColor surface = colorOf(window);
    // A knob is a shape and not text, so the lower limit of 3.0 applies.
    EXPECT_GE(contrast(knob, surface), 3.0) << variant() << ": the off knob stands out";
}

// The chosen folder of the columns layout: its text on its highlight.
TEST_P(HighlightContrastTest, TheChosenFolderOfTheColumnsReads) {
    FakeLibrarySource source;
    std::vector<LibraryRecord> records;
    // Two folders, so that the chosen row has one beside it that is not chosen.
    for (const char* folder : {"notes", "photos"}) {
        LibraryRecord record;
        record.name = "a.txt";
        record.path = std::string("/home/me/") + folder + "/a.txt";
        record.kind = FileKind::document;
        records.push_back(record);
    }
    // Assigned directly, with no signal, because the controller is attached only afterwards, in
    // showLibrary.
    source.filesList = asLibrary(records);
    LibraryController* controller = showLibrary(source);
    ASSERT_NE(controller, nullptr);
    controller->setLayout(LibraryController::Columns);
    controller->setFolder(QStringLiteral("/home/me/notes"));
    settle(*executor);
    QQuickItem* list = qobject_cast<QQuickItem*>(host->find("library-folder-list"));
    ASSERT_NE(list, nullptr);
    // The row of the chosen folder among the folder rows.
    QQuickItem* text = nullptr;
    QQuickItem* row = nullptr;
    const std::function<void(QQuickItem*)> look = [&](QQuickItem* item) {
        // `highlighted` belongs to the row, two levels above its text. Both parents are checked
        // first, since an item near the top of the tree may lack them.
        if (item->objectName() == u"library-folder-row-text" && item->parentItem() &&
            item->parentItem()->parentItem() &&
            item->parentItem()->parentItem()->property("highlighted").toBool()) {
            text = item;
            row = item->parentItem()->parentItem();
        }
        for (QQuickItem* child : item->childItems())
            look(child);
    };
    // Walks the tree again on each poll, because the rows may be created some time after the
    // layout changes.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        look(list);
        return row != nullptr;
    })) << "no folder row is highlighted";
    const QColor fill = colorOf(row->property("background").value<QObject*>());
    EXPECT_GE(contrast(colorOf(text), fill), 4.5) << variant();
    // Wakes whatever still sleeps on the manual clock and runs it now, while `source`, local to
    // this test, still exists.
    clock->wakeAll();
    settle(*executor);
}

// The table paints its selected row in the highlight colour: the row's kind symbol and its
// dimmer columns must still stand out on it.
TEST_P(HighlightContrastTest, TheSelectedTableRowKeepsItsSymbolAndColumns) {
    FakeLibrarySource source;
    LibraryRecord record;
    record.name = "invoice.txt";
    record.path = "/home/me/invoice.txt";
    record.kind = FileKind::document;
    record.size = 33;
    source.filesList = asLibrary({record});
    LibraryController* controller = showLibrary(source);
    ASSERT_NE(controller, nullptr);
    controller->setLayout(LibraryController::List);
    controller->select(QStringLiteral("/home/me/invoice.txt"), false);
    settle(*executor);
    QQuickItem* rows = qobject_cast<QQuickItem*>(host->find("library-table-rows"));
    ASSERT_NE(rows, nullptr);
    QQuickItem* row = nullptr;
    const std::function<void(QQuickItem*)> look = [&](QQuickItem* item) {
        // Asks for the path as well as the selection, so another item with a `selected` property
        // is not taken for the row.
        if (item->property("selected").toBool() &&
            item->property("path").toString() == u"/home/me/invoice.txt")
            row = item;
        for (QQuickItem* child : item->childItems())
            look(child);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] {
        look(rows);
        return row != nullptr;
    })) << "the selected row is not shown";
    // The row carries the highlight colour itself, whereas a folder row has a separate background
    // item.
    const QColor fill = colorOf(row);
    const QObject* symbol = QmlHarness::find(row, QStringLiteral("file-thumbnail-symbol"));
    ASSERT_NE(symbol, nullptr);
    // colorOf only reads a property, so casting the const away changes nothing in the symbol.
    EXPECT_GE(contrast(colorOf(const_cast<QObject*>(symbol)), fill), 3.0)
        << variant() << ": the kind symbol vanishes into the highlight";
    // Every text of the row, with its opacity laid over the highlight.
    const std::function<void(QQuickItem*)> check = [&](QQuickItem* item) {
        // Matches by class name and takes in derived types too. The symbol is left out because it
        // was measured above against 3.0, not 4.5.
        if (item->inherits("QQuickText") && item->objectName() != u"file-thumbnail-symbol") {
            QColor color = colorOf(item);
            // Dimmed text is seen mixed with the row behind it, so the mixed colour is what gets
            // measured. At opacity 0.6, a channel of 1.0 over a fill of 0.2 becomes 0.6 + 0.08 =
            // 0.68.
            const double opacity = item->opacity() * color.alphaF();
            color.setRgbF(color.redF() * opacity + fill.redF() * (1 - opacity),
                          color.greenF() * opacity + fill.greenF() * (1 - opacity),
                          color.blueF() * opacity + fill.blueF() * (1 - opacity));
            EXPECT_GE(contrast(color, fill), 4.5)
                << variant() << ": " << item->property("text").toString().toStdString();
        }
        for (QQuickItem* child : item->childItems())
            check(child);
    };
    check(row);
    // As in the folder test, sleeping tasks run before the local `source` goes away.
    clock->wakeAll();
    settle(*executor);
}

INSTANTIATE_TEST_SUITE_P(Themes, HighlightContrastTest,
                         testing::Values(Variant{"minimal", "light"}, Variant{"minimal", "dark"},
                                         Variant{"lilac", "light"}, Variant{"lilac", "dark"},
                                         Variant{"midnight", "light"}, Variant{"midnight", "dark"}),
                         [](const auto& testCase) {
                             // Joined with an underscore, as in "lilac_dark", because test names
                             // may not contain the space that variant() uses.
                             return std::string(testCase.param.theme) + "_" +
                                    testCase.param.appearance;
                         });

} // namespace
} // namespace tamrel::test
