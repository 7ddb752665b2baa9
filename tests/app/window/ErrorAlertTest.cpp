#include "view_support/MainWindowFixture.h"

namespace tamrel::test {
namespace {

bool alertOpen(MainWindowFixture& fixture) {
    QObject* alert = fixture.find("error-alert");
    return alert && alert->property("opened").toBool();
}

class ErrorAlertTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ErrorAlertTest, ShowsTheMessageAsItStandsUntilOk) {
    MainWindowFixture fixture;
    ASSERT_NE(fixture.window, nullptr);
    const QString message = QString::fromUtf8(GetParam());
    AppModelTestAccess::setErrorMessage(fixture.model, message);
    ASSERT_TRUE(QTest::qWaitFor([&] { return alertOpen(fixture); }));
    EXPECT_EQ(fixture.find("error-alert-title")->property("text").toString(),
              QStringLiteral("Tamrel needs your attention"));
    EXPECT_EQ(fixture.find("error-alert-message")->property("text").toString(), message);
    EXPECT_EQ(fixture.find("error-alert-message")->property("textFormat").toInt(), Qt::PlainText);

    QMetaObject::invokeMethod(fixture.find("error-alert-ok"), "clicked");
    EXPECT_FALSE(fixture.model.errorMessage().has_value());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !alertOpen(fixture); }));
}

INSTANTIATE_TEST_SUITE_P(Messages, ErrorAlertTest,
                         ::testing::Values("Could not open the local library: disk full", "",
                                           "<b>not bold</b> & <a href=\"x\">no link</a>"));

TEST(ErrorAlertEscapeTest, AnyOtherDismissalClearsTheMessageToo) {
    MainWindowFixture fixture;
    ASSERT_NE(fixture.window, nullptr);
    AppModelTestAccess::setErrorMessage(fixture.model,
                                        QStringLiteral("Settings could not be saved"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return alertOpen(fixture); }));
    QTest::keyClick(fixture.window, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fixture.model.errorMessage().has_value(); }));
}

} // namespace
} // namespace tamrel::test
