#include "index/IntelligenceError.h"
#include "support/AppModelTestAccess.h"
#include "support/ModelHarness.h"
#include "view_support/MainWindowFixture.h"
#include "view_support/ViewHost.h"

#include <QQuickItem>
#include <filesystem>
#include <string_view>

namespace tamrel::test {
namespace {

// The alert alone over the model, in a window of the main window's smallest size: building the
// whole window for it costs several times as long and shows nothing more of the alert.
const QByteArray kAlert = R"(
import QtQuick
import Tamrel
import Tamrel.window
Window {
    width: 900; height: 620
    ErrorAlertState { id: errorState; model: AppContext.model }
    ErrorAlert { alertState: errorState }
}
)";

struct AlertFixture {
    ModelHarness models;
    AppModel& model = models.open();
    ViewHost host{&model};
    QQuickWindow* window = host.show(kAlert);

    QObject* find(const char* name) const { return host.find(name); }
    bool alertOpen() const {
        QObject* alert = find("error-alert");
        return alert && alert->property("opened").toBool();
    }
};

class ErrorAlertTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ErrorAlertTest, ShowsTheMessageAsItStandsUntilOk) {
    AlertFixture fixture;
    ASSERT_NE(fixture.window, nullptr);
    const QString message = QString::fromUtf8(GetParam());
    AppModelTestAccess::setErrorMessage(fixture.model, message);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.alertOpen(); }));
    EXPECT_EQ(fixture.find("error-alert-title")->property("text").toString(),
              QStringLiteral("Tamrel needs your attention"));
    EXPECT_EQ(fixture.find("error-alert-message")->property("text").toString(), message);
    EXPECT_EQ(fixture.find("error-alert-message")->property("textFormat").toInt(), Qt::PlainText);

    QMetaObject::invokeMethod(fixture.find("error-alert-ok"), "clicked");
    EXPECT_FALSE(fixture.model.errorMessage().has_value());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fixture.alertOpen(); }));
}

INSTANTIATE_TEST_SUITE_P(Messages, ErrorAlertTest,
                         ::testing::Values("Could not open the local library: disk full", "",
                                           "<b>not bold</b> & <a href=\"x\">no link</a>"));

// A message of many lines (a damaged file's text, say) scrolls inside an alert that stays within
// the window, with its OK button in reach.
TEST(ErrorAlertHeightTest, ALongMessageScrollsInsideTheWindow) {
    AlertFixture fixture;
    ASSERT_NE(fixture.window, nullptr);
    QString message;
    for (int line = 0; line < 400; ++line)
        message += QStringLiteral("Line %1 of a very long message\n").arg(line);
    AppModelTestAccess::setErrorMessage(fixture.model, message);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.alertOpen(); }));
    auto* alert = qobject_cast<QQuickItem*>(
        fixture.find("error-alert")->property("contentItem").value<QQuickItem*>());
    ASSERT_NE(alert, nullptr);
    auto* ok = qobject_cast<QQuickItem*>(fixture.find("error-alert-ok"));
    ASSERT_NE(ok, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return fixture.find("error-alert")->property("height").toReal() > 0; }));
    EXPECT_LE(fixture.find("error-alert")->property("height").toReal(), fixture.window->height());
    const QPointF okInWindow = ok->mapToScene(QPointF(0, ok->height()));
    EXPECT_LE(okInWindow.y(), fixture.window->height());
    EXPECT_GE(okInWindow.y(), 0);
    auto* text = qobject_cast<QQuickItem*>(fixture.find("error-alert-message"));
    ASSERT_NE(text, nullptr);
    EXPECT_GT(text->height(), fixture.window->height()) << "the whole message is there to scroll";
}

// Any other error offers OK alone; a damaged index is said in one plain sentence, with a rebuild
// beside OK that keeps the damaged file and closes the alert.
TEST(ErrorAlertRebuildTest, ADamagedIndexOffersItsRebuild) {
    AlertFixture fixture;
    ASSERT_NE(fixture.window, nullptr);
    AppModelTestAccess::setErrorMessage(fixture.model,
                                        QStringLiteral("Settings could not be saved"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.alertOpen(); }));
    EXPECT_FALSE(fixture.find("error-alert-rebuild")->property("visible").toBool());
    QMetaObject::invokeMethod(fixture.find("error-alert-ok"), "clicked");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fixture.alertOpen(); }));

    AppModelTestAccess::showIndexError(
        fixture.model, IntelligenceError::damaged("database disk image is malformed"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.alertOpen(); }));
    EXPECT_EQ(fixture.find("error-alert-message")->property("text").toString(),
              QString::fromUtf8(IntelligenceError::kDamagedSentence));
    QObject* rebuild = fixture.find("error-alert-rebuild");
    ASSERT_TRUE(QTest::qWaitFor([&] { return rebuild->property("visible").toBool(); }));
    EXPECT_EQ(rebuild->property("text").toString(), QStringLiteral("Rebuild Index"));
    QMetaObject::invokeMethod(rebuild, "clicked");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fixture.alertOpen(); }));
    EXPECT_FALSE(fixture.model.folders()->canRebuildIndex());
    EXPECT_TRUE(std::filesystem::exists(fixture.models.dataDirectory + "/index-damaged.sqlite"));
}

// Escape, and Return on OK where the keyboard starts, acknowledge the alert as OK does.
TEST(ErrorAlertEscapeTest, AnyOtherDismissalClearsTheMessageToo) {
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        SCOPED_TRACE(key);
        AlertFixture fixture;
        ASSERT_NE(fixture.window, nullptr);
        fixture.window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(fixture.window));
        AppModelTestAccess::setErrorMessage(fixture.model,
                                            QStringLiteral("Settings could not be saved"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.alertOpen(); }));
        QTest::keyClick(fixture.window, key);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !fixture.model.errorMessage().has_value(); }));
    }
}

// A damaged index met after the window is shown, while the keyboard is in the header's search
// field or has been moved onto Rebuild Index: Return only acknowledges, the index stays where it
// is, and the rebuild is still reached by Space on its button.
TEST(ErrorAlertKeyboardTest, ReturnOnADamagedIndexAlertNeverRebuilds) {
    enum class Start { searchField, rebuildButton };
    for (const Start start : {Start::searchField, Start::rebuildButton}) {
        SCOPED_TRACE(start == Start::searchField ? "search field" : "rebuild button");
        MainWindowFixture fixture;
        ASSERT_NE(fixture.window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(fixture.window));
        // Found once: a search fills the window with rows, which a search by name walks through.
        QObject* alert = fixture.find("error-alert");
        auto* search = qobject_cast<QQuickItem*>(fixture.find("global-search"));
        auto* ok = qobject_cast<QQuickItem*>(fixture.find("error-alert-ok"));
        auto* rebuild = qobject_cast<QQuickItem*>(fixture.find("error-alert-rebuild"));
        ASSERT_TRUE(alert && search && ok && rebuild);
        const std::string damagedCopy = fixture.models.dataDirectory + "/index-damaged.sqlite";
        const auto raiseDamage = [&] {
            AppModelTestAccess::showIndexError(
                fixture.model, IntelligenceError::damaged("database disk image is malformed"));
            return QTest::qWaitFor([&] { return alert->property("opened").toBool(); });
        };

        search->forceActiveFocus(Qt::MouseFocusReason);
        for (const char letter : std::string_view("report"))
            QTest::keyClick(fixture.window, letter);
        ASSERT_TRUE(raiseDamage());
        ASSERT_TRUE(QTest::qWaitFor([&] { return ok->hasActiveFocus(); }));
        if (start == Start::rebuildButton) {
            rebuild->forceActiveFocus(Qt::TabFocusReason);
            ASSERT_TRUE(rebuild->hasActiveFocus());
        }
        QTest::keyClick(fixture.window, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !fixture.model.errorMessage().has_value(); }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !alert->property("opened").toBool(); }));
        MainWindowFixture::settleEvents();
        EXPECT_FALSE(std::filesystem::exists(damagedCopy));
        EXPECT_TRUE(fixture.model.folders()->canRebuildIndex());

        // Space on the button is how the keyboard asks for the rebuild.
        ASSERT_TRUE(raiseDamage());
        ASSERT_TRUE(QTest::qWaitFor([&] { return ok->hasActiveFocus(); }));
        rebuild->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(fixture.window, Qt::Key_Space);
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(damagedCopy); }));
    }
}

// An error set before the alert exists shows as soon as the alert is made.
TEST(ErrorAlertStartTest, AnErrorHeldBeforeTheAlertExistsShowsAtOnce) {
    ModelHarness models;
    AppModel& model = models.open();
    AppModelTestAccess::setErrorMessage(model, QStringLiteral("The index could not be read"));
    ViewHost host(&model);
    ASSERT_NE(host.show(kAlert), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QObject* alert = host.find("error-alert");
        return alert && alert->property("opened").toBool();
    }));
    EXPECT_EQ(host.find("error-alert-message")->property("text").toString(),
              QStringLiteral("The index could not be read"));
}

// An alert raised while the main window is built lays its text out at the alert's width once it
// has one: every line shows, none is cut at the edge, and what does not fit scrolls.
TEST(ErrorAlertStartTest, AMessageHeldBeforeTheWindowIsBuiltShowsWhole) {
    const QString message =
        QStringLiteral("Could not open the local library: The settings file preferences.json is "
                       "damaged: \u201croots\u201d is not a list.\nIndex database: "
                       "/home/someone/.local/share/Tamrel/a/rather/long/path/to/index.sqlite\n"
                       "Quit Tamrel, repair or remove the file, then open Tamrel again.");
    MainWindowFixture fixture(
        [&](AppModel& model) { AppModelTestAccess::setErrorMessage(model, message); });
    ASSERT_NE(fixture.window, nullptr);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return fixture.find("error-alert")->property("opened").toBool(); }));
    auto* text = qobject_cast<QQuickItem*>(fixture.find("error-alert-message"));
    auto* scroll = qobject_cast<QQuickItem*>(fixture.find("error-alert-scroll"));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(text->property("text").toString(), message);
    // Settled layout: the text wraps within the visible width…
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return text->width() > 0 && text->width() <= scroll->property("availableWidth").toReal();
    }));
    EXPECT_GE(text->property("lineCount").toInt(), 3);
    EXPECT_LE(text->property("contentWidth").toReal(), text->width() + 0.5);
    // …and all its lines are shown, or reachable by scrolling.
    const qreal lines = text->property("contentHeight").toReal();
    EXPECT_GE(text->height() + 0.5, lines);
    const qreal reachable = std::max(scroll->height(), scroll->property("contentHeight").toReal());
    EXPECT_GE(reachable + 0.5, lines);
}

} // namespace
} // namespace tamrel::test
