#include "integration/DesktopLauncher.h"
#include "kit/KitAccessibility.h"
#include "support/ReportSkips.h"

#include <QApplication>
#include <QDesktopServices>
#include <gtest/gtest.h>

// Views need a QApplication (the tray and dialogs use widgets); tests run it on the offscreen
// platform with the software renderer, so they need no display.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QApplication application(argc, argv);
    // Files open through Qt, where a test's URL handler records them; the desktop's own launcher
    // is tested on its own, with a launcher of the test's making.
    tamrel::setDefaultLauncher([](const QUrl& url, auto done) {
        done(QDesktopServices::openUrl(url)
                 ? tamrel::LaunchResult{}
                 : tamrel::LaunchResult{tamrel::LaunchResult::noLauncher, {}, 0});
    });
    // The kit's accessibility, as the application has it before its first window: a test's
    // reader recorder then hears what the kit passes on to the desktop.
    tamrel::KitAccessibility::install();
    ::testing::InitGoogleTest(&argc, argv);
    tamrel::test::ReportSkips::install();
    return RUN_ALL_TESTS();
}
