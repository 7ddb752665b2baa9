#include "support/ReportSkips.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// The model lives on a Qt main thread: every test runs inside one QCoreApplication.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    tamrel::test::ReportSkips::install();
    return RUN_ALL_TESTS();
}
