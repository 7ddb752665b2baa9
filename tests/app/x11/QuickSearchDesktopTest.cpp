// Quick Search on a real X server with a window manager: the hot key comes from the X server's
// key grab, keys and clicks from XTEST (xdotool), focus from the window manager.

#include "index/IndexStore.h"
#include "integration/QuickSearchShortcut.h"
#include "integration/XcbHotKeyBackend.h"
#include "scaffold/AppContext.h"
#include "screens/quicksearch/QuickSearchPanelController.h"
#include "support/ModelHarness.h"
#include "view_support/QmlHarness.h"

#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

// Runs xdotool with `arguments` and waits for it.
void xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(process.waitForFinished(10'000)) << arguments.join(' ').toStdString();
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

// Lets the X server, the window manager and the event loop catch up until `done` holds.
bool waitFor(const std::function<bool()>& done, ModelHarness& models) {
    for (int i = 0; i < 200; ++i) {
        models.settle();
        if (done())
            return true;
        QTest::qWait(25);
    }
    return false;
}

TEST(QuickSearchDesktop, HotKeyOpensTheFieldTakesTypingAndAClickElsewhereCloses) {
    ModelHarness models;
    const std::string docs = models.connect({"Docs"}).front();
    models.open();
    models.store().upsert(record(docs, "invoice.txt", 1000));
    models.model->refresh();
    models.settle();
    QmlHarness qml;
    AppContext::attach(qml.engine(), models.model.get());
    QuickSearchPanelController controller(qml.engine(), *models.model, models.clock, {});
    QuickSearchShortcut shortcut(std::make_unique<XcbHotKeyBackend>());
    ASSERT_TRUE(shortcut.isAvailable()) << "needs an X server";
    QObject::connect(&shortcut, &QuickSearchShortcut::triggered, &controller,
                     &QuickSearchPanelController::present);
    ASSERT_TRUE(shortcut.configure(QStringLiteral("commandShiftSpace")));

    // Another application's window, away from where the panel opens.
    QWindow elsewhere;
    elsewhere.setGeometry(20, 700, 200, 150);
    elsewhere.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&elsewhere));

    xdotool({"mousemove", "400", "300", "key", "ctrl+shift+space"});
    ASSERT_TRUE(
        waitFor([&] { return controller.panel() && controller.panel()->isActive(); }, models));
    QQuickWindow* panel = controller.panel();
    EXPECT_EQ(panel->objectName(), "tamrel-quick-search");
    // Near the top of the screen under the pointer, whole.
    const QRect free = panel->screen()->availableGeometry();
    EXPECT_TRUE(free.contains(panel->geometry()))
        << panel->geometry().x() << "," << panel->geometry().y();

    xdotool({"type", "--delay", "20", "inv"});
    ASSERT_TRUE(waitFor([&] { return controller.state() && controller.state()->query() == "inv"; },
                        models));
    auto* field = qobject_cast<QQuickItem*>(QmlHarness::find(panel, "quick-search-field"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->property("text").toString(), "inv");

    xdotool({"mousemove", "100", "770", "click", "1"});
    EXPECT_TRUE(waitFor([&] { return controller.panel() == nullptr; }, models));
    models.clock->wakeAll();
}

} // namespace
} // namespace tamrel::test
