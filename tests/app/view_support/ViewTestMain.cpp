#include "support/ReportSkips.h"

#include <QApplication>
#include <gtest/gtest.h>

// Views need a QApplication (the tray and dialogs use widgets); tests run it on the offscreen
// platform with the software renderer, so they need no display.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    tamrel::test::ReportSkips::install();
    return RUN_ALL_TESTS();
}
