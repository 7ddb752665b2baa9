# Refuses QML compiled to C++ that reads a property of an object as if the object were a value:
# Qt 6.4's compiler emits such a lookup when an object reference is joined with && or || into a
# JavaScript value, and the code then reads memory beside the pointer (a crash, or a wrong
# answer). Run with -DCACHE_DIR=<the folder of the generated sources>.
file(GLOB_RECURSE compiled "${CACHE_DIR}/*.cpp")
set(faults "")
foreach(source IN LISTS compiled)
    file(STRINGS "${source}" lines
         REGEX "initGetValueLookup\\([0-9]+, \\[\\]\\(\\) { static const auto t = QMetaType::fromName\\(\"[A-Za-z0-9_:]+\\*\"\\)")
    if(lines)
        file(RELATIVE_PATH shown "${CACHE_DIR}" "${source}")
        list(APPEND faults "${shown}")
    endif()
endforeach()
if(faults)
    list(JOIN faults "\n  " named)
    message(FATAL_ERROR "QML compiled to read an object as a value (test the object for null on "
                        "its own instead of joining it with && or ||):\n  ${named}")
endif()
