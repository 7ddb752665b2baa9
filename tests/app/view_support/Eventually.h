#pragma once

#include <QTest>
#include <gtest/gtest.h>

// Wait, while events run, for a condition to hold, and fail the test when it never does. Qt's
// QTRY_VERIFY and QTRY_COMPARE report to QTest's log, which a Google Test run never reads: on a
// timeout they only return, so the test stops early and passes.
#define ASSERT_EVENTUALLY(condition)                                                               \
    ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(condition); })) << #condition

#define ASSERT_EVENTUALLY_EQ(actual, expected)                                                     \
    do {                                                                                           \
        (void)QTest::qWaitFor([&] { return (actual) == (expected); });                             \
        ASSERT_EQ(actual, expected);                                                               \
    } while (false)
