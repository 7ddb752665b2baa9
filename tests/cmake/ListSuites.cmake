# Writes the CTest file of one GoogleTest executable: one test per suite. Run after each build by
# tamrel_suite_tests (SuiteTests.cmake).
execute_process(COMMAND "${executable}" --gtest_list_tests
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE status
    TIMEOUT 120)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "Could not list the tests of ${executable} (${status}):\n${listing}\n${errors}")
endif()

string(REPLACE "|" ";" labels "${labels}")
string(REPLACE "|" ";" environment "${environment}")
# A suite whose cases were skipped (and none failed) prints the ReportSkips marker
# (tests/support/ReportSkips.h): CTest then counts it as not run instead of passed.
set(properties "TIMEOUT ${timeout} SKIP_REGULAR_EXPRESSION [==[TAMREL-SKIPPED ]==]")
if(labels)
    string(APPEND properties " LABELS [==[${labels}]==]")
endif()
if(environment)
    string(APPEND properties " ENVIRONMENT [==[${environment}]==]")
endif()
set(script "")
# Parameter comments may hold characters that mean something in a CMake list; names never do.
string(REGEX REPLACE "[][;\\]" "_" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
    # A suite's line starts in the first column and ends with "." (typed and parameterised suites
    # add a "  # TypeParam = …" comment); its cases follow, indented.
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
        set(suite "${CMAKE_MATCH_1}")
        if(suite MATCHES "(^|/)DISABLED_")
            continue()
        endif()
        string(APPEND script
            "add_test([==[${suite}]==] [==[${executable}]==] [==[--gtest_filter=${suite}.*]==])\n"
            "set_tests_properties([==[${suite}]==] PROPERTIES ${properties})\n")
    endif()
endforeach()
file(WRITE "${output}" "${script}")
