cmake_minimum_required(VERSION 3.25)

# Fails when a test uses QTest's checking macros: they report to QTest's log, which a Google Test
# run never reads, so a failure there ends the test early and it passes.
#   cmake -DTESTS_DIR=<tests> -P CheckTestMacros.cmake
file(GLOB_RECURSE sources RELATIVE ${TESTS_DIR} ${TESTS_DIR}/*.h ${TESTS_DIR}/*.cpp)
set(faults "")
foreach(source IN LISTS sources)
    file(STRINGS ${TESTS_DIR}/${source} lines REGEX "(^|[^A-Za-z_])Q(TRY_[A-Z_]+|VERIFY[A-Z_0-9]*|COMPARE[A-Z_]*|FAIL|EXPECT_FAIL)[ ]*\\(")
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        list(APPEND faults "${source}: ${line}")
    endforeach()
endforeach()
if(faults)
    list(JOIN faults "\n  " listed)
    message(FATAL_ERROR "QTest checks do not fail a Google Test; use ASSERT_EVENTUALLY or "
                        "ASSERT_EVENTUALLY_EQ (view_support/Eventually.h) or gtest's own:\n  ${listed}")
endif()
