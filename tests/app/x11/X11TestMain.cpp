#include "support/ReportSkips.h"

#include <QApplication>
#include <gtest/gtest.h>

// Desktop tests run on the X server that their runner started, never offscreen.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_QUICK_BACKEND", "software");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    tamrel::test::ReportSkips::install();
    return RUN_ALL_TESTS();
}
