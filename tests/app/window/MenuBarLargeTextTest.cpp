// At a desktop font half again as large as the default (13.5 points), the menu bar's menus widen
// to their longest command, so a title never runs into its shortcut.

#include "view_support/DesktopFontSize.h"
#include "view_support/MainWindowFixture.h"

#include <QFont>
#include <QGuiApplication>
#include <QQuickItem>

namespace tamrel::test {
namespace {

// Compares the width inside each entry's padding with the width its content asks for. This needs
// the menus open, as the entries are measured at the size they are actually laid out.
TEST(MenuBarLargeText, EveryCommandHasRoomForItsTitleAndShortcut) {
    // Declared before the fixture, so the font size is set up before the window is built and
    // outlives it.
    DesktopFontSize fontSize{13.5};
    MainWindowFixture fixture;
    ASSERT_NE(fixture.window, nullptr);
    for (const char* opener : {"Alt+F", "Alt+N"}) {
        // The character after "Alt+" is at index 4, so "Alt+F" selects the File menu.
        const char* name = opener[4] == 'F' ? "file-menu" : "navigate-menu";
        QTest::keySequence(fixture.window, QKeySequence(QString::fromLatin1(opener)));
        QObject* menu = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            menu = fixture.find(name);
            return menu && menu->property("opened").toBool();
        })) << opener;
        const int count = menu->property("count").toInt();
        for (int index = 0; index < count; ++index) {
            QQuickItem* entry = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry),
                                      Q_ARG(int, index));
            // isValid tells whether the property exists, not whether it has text, so an entry with
            // empty keys is still measured.
            if (!entry || !entry->property("keys").isValid())
                continue; // a separator
            auto* content = entry->property("contentItem").value<QQuickItem*>();
            ASSERT_NE(content, nullptr);
            const double room = entry->width() - entry->property("leftPadding").toDouble() -
                                entry->property("rightPadding").toDouble();
            // Half a pixel of slack absorbs fractional text widths: 200 of room passes for 200.4
            // wanted and fails for 201.
            EXPECT_GE(room + 0.5, content->implicitWidth())
                << name << " " << entry->property("text").toString().toStdString() << ": " << room
                << " px runs the title into its shortcut";
        }
        // The menu must be gone before the next opener is pressed, or that key would reach the
        // open menu.
        QTest::keyClick(fixture.window, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }));
    }
}

} // namespace
} // namespace tamrel::test
