# Registers a GoogleTest executable with CTest as one test per suite (`--gtest_filter=Suite.*`)
# instead of one per case: the view and model executables start a QApplication and the QML engine
# in every process, which costs far more than most of their cases. GoogleTest's own output names
# each failing case. The suites are listed after every build, like gtest_discover_tests does for
# cases.
#
#   tamrel_suite_tests(target [TIMEOUT seconds] [LABELS label...] [ENVIRONMENT VAR=value...])
set(TAMREL_SUITE_LISTER ${CMAKE_CURRENT_LIST_DIR}/ListSuites.cmake)

function(tamrel_suite_tests target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "TIMEOUT" "LABELS;ENVIRONMENT")
    if(NOT arg_TIMEOUT)
        set(arg_TIMEOUT 900)
    endif()
    set(listed ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
    # Lists travel to the script with "|" between their items.
    string(REPLACE ";" "|" labels "${arg_LABELS}")
    string(REPLACE ";" "|" environment "${arg_ENVIRONMENT}")
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND}
                -D "executable=$<TARGET_FILE:${target}>"
                -D "output=${listed}"
                -D "timeout=${arg_TIMEOUT}"
                -D "labels=${labels}"
                -D "environment=${environment}"
                -P ${TAMREL_SUITE_LISTER}
        BYPRODUCTS ${listed}
        VERBATIM)
    file(WRITE ${include_file}
        "if(EXISTS \"${listed}\")\n"
        "  include(\"${listed}\")\n"
        "else()\n"
        "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
