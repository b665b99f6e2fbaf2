# Run by CTest before the tests (see velmor_discover_suites in Velmor.cmake): lists the test
# suites of one GoogleTest program and declares one CTest test per suite, which runs the suite's
# tests in one process. The list is made again only when the program is newer than it.
#
# Variables: EXE, LIST (the file of declarations), CMAKE_EXE (cmake itself), TIMEOUT (seconds of
# a suite of one test), PER_TEST (seconds more for each further test), LABELS, ENVIRONMENT,
# LONG_SUITES (lists).

if(NOT EXISTS "${EXE}")
    add_test("${EXE}_NOT_BUILT" "${EXE}_NOT_BUILT")
    return()
endif()

if(NOT EXISTS "${LIST}" OR "${EXE}" IS_NEWER_THAN "${LIST}")
    # A widget program makes its application before listing: it needs a platform.
    execute_process(
        COMMAND "${CMAKE_EXE}" -E env QT_QPA_PLATFORM=offscreen VELMOR_SKIP_DB=1 "${EXE}" --gtest_list_tests
        OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc TIMEOUT 60)
    if(NOT _rc EQUAL 0)
        message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${_rc}):\n${_out}\n${_err}")
    endif()
    # Only the parameters' comments may hold brackets or semicolons, which would join lines.
    string(REGEX REPLACE "[][;]" "_" _out "${_out}")
    string(REPLACE "\n" ";" _lines "${_out}")
    set(_suites)
    set(_suite "")
    foreach(_line IN LISTS _lines)
        # "Suite." (a typed suite: "Suite/0.  # TypeParam = …"), then its tests indented.
        string(REGEX REPLACE "  +#.*$" "" _line "${_line}")
        if(_line MATCHES "^([^ ].*)\\.$")
            set(_suite "${CMAKE_MATCH_1}")
            list(APPEND _suites "${_suite}")
            set(_count_${_suite} 0)
        elseif(_line MATCHES "^  [^ ]" AND NOT _suite STREQUAL "")
            math(EXPR _count_${_suite} "${_count_${_suite}} + 1")
        endif()
    endforeach()
    set(_text "")
    foreach(_suite IN LISTS _suites)
        set(_n ${_count_${_suite}})
        if(_n EQUAL 0)
            continue()
        endif()
        math(EXPR _timeout "${TIMEOUT} + (${_n} - 1) * ${PER_TEST}")
        set(_cost ${_n})
        list(FIND LONG_SUITES "${_suite}" _long) # CTest runs this under the old policies: no IN_LIST
        if(NOT _long EQUAL -1)
            set(_cost 100000)
        endif()
        string(APPEND _text "add_test([==[${_suite}]==] [==[${EXE}]==] [==[--gtest_filter=${_suite}.*]==])\n")
        # The larger suites first, so that none is left to run alone at the end.
        string(APPEND _text "set_tests_properties([==[${_suite}]==] PROPERTIES TIMEOUT ${_timeout} COST ${_cost}"
                            " ENVIRONMENT [==[${ENVIRONMENT}]==]")
        if(LABELS)
            string(APPEND _text " LABELS [==[${LABELS}]==]")
        endif()
        string(APPEND _text ")\n")
    endforeach()
    file(WRITE "${LIST}" "${_text}")
endif()
include("${LIST}")
