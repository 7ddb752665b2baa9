// The review sheet shows where the keyboard is: the ring drawn when the focus arrives on a button
// or on a file of its list stands out from what was there before, in every theme, light and dark.

#include "scaffold/AppContext.h"
#include "support/ModelHarness.h"
#include "view_support/Contrast.h"
#include "view_support/QmlHarness.h"
#include "window/AppShell.h"

#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

struct Variant {
    const char* theme;
    const char* appearance;
};

// The pixels around `button` (up to `reach` outside its bounds and as far inside) that changed
// between `before` and `after`, with the contrast of each change.
struct RingPixels {
    int changed = 0;
    int strong = 0; // changes of at least 3:1, what a ring needs to be seen
};

// Walks a frame-shaped band centred on the item's edge and compares the two grabs pixel by pixel.
// For an item at (100, 100) of 80 by 30 with a reach of 6, the outer rectangle is 92 by 42 and the
// inner one 68 by 18, so 3864 - 1224 = 2640 pixels are looked at. Changes deeper inside, such as a
// new fill in the middle of a button, are left out.
RingPixels ringAround(const QQuickItem* button, const QImage& before, const QImage& after,
                      int reach) {
    const QRectF bounds = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
    // The scene rectangle is rounded outwards to whole pixels and then used as image coordinates,
    // which relies on one image pixel per scene unit.
    const QRect outer = bounds.toAlignedRect().adjusted(-reach, -reach, reach, reach);
    const QRect inner = bounds.toAlignedRect().adjusted(reach, reach, -reach, -reach);
    RingPixels pixels;
    for (int y = outer.top(); y <= outer.bottom(); ++y) {
        for (int x = outer.left(); x <= outer.right(); ++x) {
            // The band may run past the window's edge, where there is no pixel to read. The bounds
            // come from `before` alone, so both grabs must have the same size.
            if (inner.contains(x, y) || !before.rect().contains(x, y))
                continue;
            const QColor was = before.pixelColor(x, y);
            const QColor is = after.pixelColor(x, y);
            if (was == is)
                continue;
            ++pixels.changed;
            if (contrast(was, is) >= 3.0)
                ++pixels.strong;
        }
    }
    return pixels;
}

class ReviewSheetFocusRingTest : public ::testing::TestWithParam<Variant> {};

TEST_P(ReviewSheetFocusRingTest, TheFocusedButtonShowsAVisibleRing) {
    ModelHarness models;
    const std::string docs = models.connect({"Docs"})[0];
    models.home.createFile("Docs/a.txt", "words");
    AppModel& model = models.open();
    // Theme and appearance are set before the window is built, so no change of colours falls
    // between two grabs.
    model.settings()->setThemeChoice(QString::fromLatin1(GetParam().theme));
    model.settings()->setAppearance(QString::fromLatin1(GetParam().appearance));
    model.folders()->rescan();
    models.settle();
    // Declared after the models and before the harness: locals are destroyed in reverse, so the
    // engine and its window go first, then the shell and the model they were given pointers to.
    AppShell shell(model, AppShell::Hooks{});
    QmlHarness harness;
    AppContext::attach(harness.engine(), &model);
    AppShell::attach(harness.engine(), &shell);
    auto* window = qobject_cast<QQuickWindow*>(harness.create(QStringLiteral("window/Main.qml")));
    ASSERT_NE(window, nullptr);
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    std::vector<FileRecord> files;
    for (const auto& record : *model.files())
        files.push_back(record.toFileRecord());
    ASSERT_EQ(files.size(), 1u);
    model.plans()->proposeTrash(files);
    models.settle();
    QObject* sheet = QmlHarness::find(window, QStringLiteral("action-review-sheet"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }));

    // Looks at the focus before each press, so an item that already has it is returned without a
    // key. Null means that the name was not reached. The cast gives both returns the same type,
    // which the lambda's deduced return type needs.
    const auto focusOn = [&](const char* name) {
        for (int i = 0; i < 8; ++i) {
            QQuickItem* focused = window->activeFocusItem();
            if (focused && focused->objectName() == QLatin1String(name))
                return focused;
            QTest::keyClick(window, Qt::Key_Tab);
        }
        return static_cast<QQuickItem*>(nullptr);
    };
    // Each button seen without the focus (while the other has it), then with it.
    for (const auto& [button, other] : {std::pair{"confirm-file-action", "cancel-file-action"},
                                        std::pair{"cancel-file-action", "confirm-file-action"}}) {
        ASSERT_NE(focusOn(other), nullptr) << other;
        const QImage before = window->grabWindow();
        QQuickItem* focused = focusOn(button);
        ASSERT_NE(focused, nullptr) << button;
        // Qt Quick Controls sets visualFocus for focus that came by keyboard, which is why focusOn
        // presses Tab instead of setting the focus directly.
        ASSERT_TRUE(focused->property("visualFocus").toBool());
        const QImage after = window->grabWindow();
        const RingPixels ring = ringAround(focused, before, after, 6);
        // The least that a closed ring one pixel wide would change: a 120 by 32 button gives 2 *
        // 152 = 304. A line under the button alone, 120 pixels long and two thick, gives 240 and
        // fails.
        const int perimeter = 2 * int(focused->width() + focused->height());
        EXPECT_GE(ring.strong, perimeter)
            << button << " in " << GetParam().theme << ' ' << GetParam().appearance
            << ": the focus changed " << ring.changed << " pixels around it, " << ring.strong
            << " of them clearly";
    }
}

// The file the arrows reach in the review's list shows where the keyboard is: a ring all around
// that file's row, inside the list that clips it, which leaves the file before it.
TEST_P(ReviewSheetFocusRingTest, TheFileTheArrowsReachShowsAVisibleRing) {
    ModelHarness models;
    models.connect({"Docs"});
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        models.home.createFile(std::string("Docs/") + name, "words");
    AppModel& model = models.open();
    model.settings()->setThemeChoice(QString::fromLatin1(GetParam().theme));
    model.settings()->setAppearance(QString::fromLatin1(GetParam().appearance));
    model.folders()->rescan();
    models.settle();
    AppShell shell(model, AppShell::Hooks{});
    QmlHarness harness;
    AppContext::attach(harness.engine(), &model);
    AppShell::attach(harness.engine(), &shell);
    auto* window = qobject_cast<QQuickWindow*>(harness.create(QStringLiteral("window/Main.qml")));
    ASSERT_NE(window, nullptr);
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    std::vector<FileRecord> files;
    for (const auto& record : *model.files())
        files.push_back(record.toFileRecord());
    ASSERT_EQ(files.size(), 3u);
    model.plans()->proposeTrash(files);
    models.settle();
    QObject* sheet = QmlHarness::find(window, QStringLiteral("action-review-sheet"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }));
    auto* rows = qobject_cast<QQuickItem*>(QmlHarness::find(sheet, QStringLiteral("review-rows")));
    ASSERT_NE(rows, nullptr);
    for (int i = 0; i < 8 && !rows->hasActiveFocus(); ++i)
        QTest::keyClick(window, Qt::Key_Tab);
    ASSERT_TRUE(rows->hasActiveFocus()) << "Tab never reaches the files";
    ASSERT_EQ(rows->property("currentIndex").toInt(), 0);

    // Taken with the focus already in the list on row 0, so the difference from `after` comes from
    // the step to row 1 and not from the focus entering the list.
    const QImage before = window->grabWindow();
    QTest::keyClick(window, Qt::Key_Down);
    ASSERT_EQ(rows->property("currentIndex").toInt(), 1);
    auto* row = qobject_cast<QQuickItem*>(QmlHarness::find(rows, QStringLiteral("review-row-1")));
    ASSERT_NE(row, nullptr);
    const QImage after = window->grabWindow();
    const RingPixels ring = ringAround(row, before, after, 4);
    // A row of 400 by 40 needs 880 pixels, and top and bottom lines one pixel thick change 800 at
    // most, so such a ring fails if its sides are clipped away.
    const int perimeter = 2 * int(row->width() + row->height());
    EXPECT_GE(ring.strong, perimeter)
        << GetParam().theme << ' ' << GetParam().appearance << ": the arrow changed "
        << ring.changed << " pixels around the file it reached, " << ring.strong
        << " of them clearly";
}

INSTANTIATE_TEST_SUITE_P(Themes, ReviewSheetFocusRingTest,
                         ::testing::Values(Variant{"minimal", "light"}, Variant{"minimal", "dark"},
                                           Variant{"lilac", "light"}, Variant{"lilac", "dark"},
                                           Variant{"midnight", "light"},
                                           Variant{"midnight", "dark"}),
                         [](const auto& testCase) {
                             // Gives names such as minimal_light. GoogleTest takes letters, digits
                             // and underscores here and needs each name to differ, so a theme with
                             // a space or hyphen could not be listed as it is.
                             return std::string(testCase.param.theme) + "_" +
                                    testCase.param.appearance;
                         });

} // namespace
} // namespace tamrel::test
