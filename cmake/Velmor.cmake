# Shared build rules of the areas.
#
# Each area folder is one shared library `velmor_<area>` whose sources are every .cpp/.h below
# the folder (so that parallel work on one area never fights over a source list). Shared
# libraries keep every object file, so the static registration objects of windows, settings
# pages and commands always run when the program or a test loads the area; they also keep the
# many test executables quick to link.

set(VELMOR_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# The lean build (the default) is what keeps a cold build cheap: unity batches, line tables
# only as debug information, two precompiled headers shared by every target, the tests' own code
# at -O1, and lld. OFF builds the same code as it was built before those savings (every file
# alone, -O2 -g everywhere, a precompiled header per target, the default linker): the side the
# README's cold-build command compares with.
option(VELMOR_LEAN_BUILD "Build with the cheaper flags (unity batches, -g1, shared PCH, lld)" ON)

# lld links the libraries and test binaries, with their debug information, much faster than the
# default linker (scripts/bootstrap installs it).
find_program(VELMOR_LLD ld.lld)
if(VELMOR_LEAN_BUILD AND VELMOR_LLD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_link_options(-fuse-ld=lld)
endif()
# Line tables only (-g1): a backtrace still gives each frame's function, file and line, while full
# debug information (locals, types) costs a fifth of the compile time and four times the object
# size. A Debug build keeps full -g for stepping through the code.
if(VELMOR_LEAN_BUILD)
    add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)
endif()
# CI builds with warnings as errors, so that none creeps in.
option(VELMOR_WERROR "Treat compiler warnings in our code as errors" OFF)
if(VELMOR_WERROR)
    list(APPEND VELMOR_WARNINGS -Werror)
endif()

# The Qt and standard headers almost every file includes, compiled once per target.
set(VELMOR_PCH_HEADERS
    <QtCore/QString>
    <QtCore/QStringList>
    <QtCore/QByteArray>
    <QtCore/QVariant>
    <QtCore/QHash>
    <QtCore/QList>
    <QtCore/QObject>
    <memory>
    <functional>
    <vector>
    <string>
    <cstdint>)

# With the widgets, also the Qt Widgets and Gui headers most sources include.
set(VELMOR_PCH_GUI_HEADERS
    ${VELMOR_PCH_HEADERS}
    <QtCore/QPointer>
    <QtCore/QTimer>
    <QtCore/QDate>
    <QtCore/QDateTime>
    <QtGui/QAction>
    <QtGui/QColor>
    <QtGui/QKeyEvent>
    <QtGui/QPainter>
    <QtWidgets/QApplication>
    <QtWidgets/QWidget>
    <QtWidgets/QDialog>
    <QtWidgets/QLabel>
    <QtWidgets/QPushButton>
    <QtWidgets/QLineEdit>
    <QtWidgets/QComboBox>
    <QtWidgets/QCheckBox>
    <QtWidgets/QTableView>
    <QtWidgets/QHeaderView>
    <QtWidgets/QMenu>
    <QtWidgets/QBoxLayout>)

# The test binaries' also holds GoogleTest's header (and the standard headers it brings).
set(VELMOR_PCH_TEST_HEADERS ${VELMOR_PCH_GUI_HEADERS} <gtest/gtest.h>)

# In the lean build the precompiled headers are made three times in all (Qt Core only, with the
# widgets, and with the widgets and GoogleTest for the test binaries) by small targets of their
# own, and every target reuses one of them instead of compiling its own. A PCH serves a
# compilation whose macros include those it was made with, so each is made with the fewest: Qt's
# own for its modules, no export macro.
if(VELMOR_LEAN_BUILD)
    foreach(_kind IN ITEMS core gui test)
        set(_src ${CMAKE_BINARY_DIR}/velmor_pch/velmor_pch_${_kind}.cpp)
        if(NOT EXISTS ${_src})
            file(WRITE ${_src} "// Only makes the precompiled header its target's users share.\n")
        endif()
        add_library(velmor_pch_${_kind} OBJECT ${_src})
        target_compile_options(velmor_pch_${_kind} PRIVATE ${VELMOR_WARNINGS})
        set_target_properties(velmor_pch_${_kind} PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC OFF)
    endforeach()
    target_link_libraries(velmor_pch_core PRIVATE Qt6::Core)
    target_precompile_headers(velmor_pch_core PRIVATE ${VELMOR_PCH_HEADERS})
    target_link_libraries(velmor_pch_gui PRIVATE Qt6::Widgets)
    target_precompile_headers(velmor_pch_gui PRIVATE ${VELMOR_PCH_GUI_HEADERS})
    target_link_libraries(velmor_pch_test PRIVATE Qt6::Widgets GTest::gtest)
    target_precompile_headers(velmor_pch_test PRIVATE ${VELMOR_PCH_TEST_HEADERS})
endif()

# Whether target links Qt Widgets, directly or through the libraries it links.
function(velmor_links_widgets target out)
    set(_seen)
    set(_todo ${target})
    set(_found OFF)
    while(_todo AND NOT _found)
        list(POP_FRONT _todo _t)
        if(_t IN_LIST _seen OR NOT TARGET ${_t})
            continue()
        endif()
        list(APPEND _seen ${_t})
        get_target_property(_aliased ${_t} ALIASED_TARGET)
        if(_aliased)
            set(_t ${_aliased})
        endif()
        if(_t STREQUAL "Qt6::Widgets")
            set(_found ON)
            break()
        endif()
        get_target_property(_imported ${_t} IMPORTED)
        if(_imported)
            continue()
        endif()
        foreach(_prop IN ITEMS LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
            get_target_property(_libs ${_t} ${_prop})
            if(_libs)
                foreach(_lib IN LISTS _libs)
                    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _lib "${_lib}")
                    list(APPEND _todo ${_lib})
                endforeach()
            endif()
        endforeach()
    endwhile()
    set(${out} ${_found} PARENT_SCOPE)
endfunction()

# velmor_pch(target [TEST]): TEST for a GoogleTest binary.
function(velmor_pch target)
    if(NOT VELMOR_LEAN_BUILD)
        target_precompile_headers(${target} PRIVATE ${VELMOR_PCH_HEADERS})
        return()
    endif()
    velmor_links_widgets(${target} _widgets)
    if(_widgets AND "TEST" IN_LIST ARGN)
        target_precompile_headers(${target} REUSE_FROM velmor_pch_test)
    elseif(_widgets)
        target_precompile_headers(${target} REUSE_FROM velmor_pch_gui)
    else()
        target_precompile_headers(${target} REUSE_FROM velmor_pch_core)
    endif()
endfunction()

# Unity build: each library and test binary compiles its sources in a few batches (one
# translation unit each), which saves most of the time spent parsing the same headers again.
# A source's batch is fixed by a hash of its path, so a new file joins one batch and leaves the
# others as they were; when a target grows past a power of two of VELMOR_UNITY_BATCH files its
# batches split in two, which never puts together files that were apart.
# Files in one batch share their anonymous namespaces. The names below, which many files define
# for themselves and no header uses (a header that did would be read under one file's name),
# are made file-local by the batch's own code; any other clash is mended by
# naming the helper after its file, or by leaving the file out of the batches in its
# CMakeLists (set_source_files_properties(F.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)).
# -DVELMOR_UNITY=OFF compiles every file on its own.
option(VELMOR_UNITY "Compile each target's sources in batches (unity build)" ON)
set(VELMOR_UNITY_BATCH 8 CACHE STRING "About how many sources a unity batch holds")
set(VELMOR_UNITY_FILE_NAMES gInscription gAdapter gSink gInstallee Tr U FormatMontant FormatQuantite
    SqlListe SqlSelect SqlInsert SqlUpdate SqlDelete SqlCommerciaux SqlTiers GuidElement QuestionRecodage MaxFrames
    Crlf EscapedBreak
    Tva19 Tva9 SetupSql PagesPdf UserA UserB RewriteCase TFrListeEssai TFoListeEssai TFrFicheEssai TFoFicheEssai)

function(velmor_unity target)
    if(NOT VELMOR_UNITY OR NOT VELMOR_LEAN_BUILD)
        return()
    endif()
    get_target_property(_srcs ${target} SOURCES)
    list(FILTER _srcs INCLUDE REGEX "\\.cpp$")
    set(_batched)
    foreach(_src IN LISTS _srcs)
        get_source_file_property(_skip ${_src} SKIP_UNITY_BUILD_INCLUSION)
        if(NOT _skip)
            list(APPEND _batched ${_src})
        endif()
    endforeach()
    list(LENGTH _batched _n)
    set(_groups 1)
    while(_groups LESS 64)
        math(EXPR _capacity "${_groups} * ${VELMOR_UNITY_BATCH}")
        if(_capacity GREATER_EQUAL _n)
            break()
        endif()
        math(EXPR _groups "${_groups} * 2")
    endwhile()
    foreach(_src IN LISTS _batched)
        get_filename_component(_abs ${_src} ABSOLUTE)
        file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${_abs})
        string(SHA1 _hash ${_rel})
        string(SUBSTRING ${_hash} 0 6 _hash)
        math(EXPR _group "0x${_hash} % ${_groups}")
        set_source_files_properties(${_src} PROPERTIES UNITY_GROUP ${target}_${_group})
    endforeach()
    set(_before
        "#define VELMOR_UNITY_CAT2(a, b) a##_##b\n#define VELMOR_UNITY_CAT(a, b) VELMOR_UNITY_CAT2(a, b)")
    set(_after)
    foreach(_name IN LISTS VELMOR_UNITY_FILE_NAMES)
        string(APPEND _before "\n#define ${_name} VELMOR_UNITY_CAT(${_name}, VELMOR_UNITY_ID)")
        string(APPEND _after "#undef ${_name}\n")
    endforeach()
    # GCC warns of a class whose member's type is file-local when the class is not in the main
    # file; in a batch no file is, so every .cpp class built on a file-local type would warn. The
    # build with VELMOR_UNITY=OFF keeps the warning for headers.
    target_compile_options(${target} PRIVATE
        $<$<AND:$<CXX_COMPILER_ID:GNU>,$<BOOL:$<TARGET_PROPERTY:UNITY_BUILD>>>:-Wno-subobject-linkage>)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP
        UNITY_BUILD_UNIQUE_ID VELMOR_UNITY_ID
        UNITY_BUILD_CODE_BEFORE_INCLUDE "${_before}" UNITY_BUILD_CODE_AFTER_INCLUDE "${_after}")
endfunction()

# An area folder may hold two libraries, split by folder: FOLDERS takes only the files directly
# in the folder (".") and the named sub-folders; EXCLUDE_FOLDERS takes everything else.
function(velmor_area name)
    cmake_parse_arguments(ARG "" "" "AREAS;LIBS;PRIVATE_LIBS;FOLDERS;EXCLUDE_FOLDERS" ${ARGN})
    file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    list(FILTER _srcs INCLUDE REGEX "\\.cpp$|\\.h$|\\.qrc$")
    if(ARG_FOLDERS OR ARG_EXCLUDE_FOLDERS)
        set(_picked)
        foreach(_src IN LISTS _srcs)
            file(RELATIVE_PATH _rel ${CMAKE_CURRENT_SOURCE_DIR} ${_src})
            get_filename_component(_dir ${_rel} DIRECTORY)
            if(_dir STREQUAL "")
                set(_top .)
            else()
                string(REGEX REPLACE "/.*$" "" _top ${_dir})
            endif()
            if(ARG_FOLDERS)
                list(FIND ARG_FOLDERS ${_top} _at)
                if(NOT _at EQUAL -1)
                    list(APPEND _picked ${_src})
                endif()
            else()
                list(FIND ARG_EXCLUDE_FOLDERS ${_top} _at)
                if(_at EQUAL -1)
                    list(APPEND _picked ${_src})
                endif()
            endif()
        endforeach()
        set(_srcs ${_picked})
    endif()
    set(_cpp ${_srcs})
    list(FILTER _cpp INCLUDE REGEX "\\.cpp$")
    if(NOT _cpp)
        return() # an area whose first sources are still to come
    endif()
    add_library(velmor_${name} SHARED ${_srcs})
    target_include_directories(velmor_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_compile_options(velmor_${name} PRIVATE ${VELMOR_WARNINGS})
    target_link_libraries(velmor_${name} PUBLIC ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    velmor_link_areas(velmor_${name} PUBLIC ${ARG_AREAS})
    velmor_pch(velmor_${name})
    velmor_unity(velmor_${name})
endfunction()

# Links area libraries by area name.
function(velmor_link_areas target scope)
    foreach(_area IN LISTS ARGN)
        if(TARGET velmor_${_area})
            target_link_libraries(${target} ${scope} velmor_${_area})
        endif()
    endforeach()
endfunction()

# One GoogleTest executable per area folder of tests/, every .cpp in it. GUI makes its main
# create a QApplication (widget tests run offscreen) instead of a QCoreApplication.
function(velmor_test_area name)
    cmake_parse_arguments(ARG "GUI" "" "AREAS;LIBS" ${ARGN})
    file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    set(_cpp ${_srcs})
    list(FILTER _cpp INCLUDE REGEX "\\.cpp$")
    if(NOT _cpp)
        return()
    endif()
    add_executable(test_${name} ${_srcs})
    target_compile_options(test_${name} PRIVATE ${VELMOR_WARNINGS})
    if(ARG_GUI)
        target_link_libraries(test_${name} PRIVATE velmor_test_main_gui)
    else()
        target_link_libraries(test_${name} PRIVATE velmor_test_main)
    endif()
    target_link_libraries(test_${name} PRIVATE velmor_test_support ${ARG_LIBS})
    velmor_link_areas(test_${name} PRIVATE ${ARG_AREAS})
    # The libraries under test keep -O2; the tests' own code does not need it: -O1 compiles it in
    # about a third less time. A Debug build keeps its flags.
    if(VELMOR_LEAN_BUILD)
        target_compile_options(test_${name} PRIVATE "$<$<CONFIG:RelWithDebInfo>:-O1;-g1>")
    endif()
    velmor_pch(test_${name} TEST)
    velmor_unity(test_${name})
    velmor_discover_suites(test_${name})
endfunction()

# One CTest test per GoogleTest suite of `target`, named after the suite: its tests run in one
# process, on the one dossier database its fixture makes for the suite. Starting a test program
# (its libraries, the application, a dossier copied and dropped) costs several times what most
# tests do, so a process per test would spend most of the run on it. A suite may take TIMEOUT
# seconds, and PER_TEST more for each test after its first. Run one test with the program's
# --gtest_filter=Suite.Test. The suites are listed when CTest starts, again after a build.
# The suites that take a minute or more (the demo dossier, older schemas): started first, so that
# none is left to run alone at the end. CTest orders the others by their size, then by the times
# of the last run once there was one.
set(VELMOR_LONG_SUITES UserAccessHelpersTest DemoDossier TdbSourcesDemoTest)

function(velmor_discover_suites target)
    cmake_parse_arguments(ARG "" "TIMEOUT;PER_TEST" "LABELS;ENVIRONMENT" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    if(NOT ARG_PER_TEST)
        set(ARG_PER_TEST 10)
    endif()
    set(_env QT_QPA_PLATFORM=offscreen VELMOR_SOURCE_DIR=${PROJECT_SOURCE_DIR} ${ARG_ENVIRONMENT})
    set(_include ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake)
    file(GENERATE OUTPUT ${_include} CONTENT
"set(EXE [==[$<TARGET_FILE:${target}>]==])
set(LIST [==[${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake]==])
set(CMAKE_EXE [==[${CMAKE_COMMAND}]==])
set(TIMEOUT ${ARG_TIMEOUT})
set(PER_TEST ${ARG_PER_TEST})
set(LABELS [==[${ARG_LABELS}]==])
set(ENVIRONMENT [==[${_env}]==])
set(LONG_SUITES [==[${VELMOR_LONG_SUITES}]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/VelmorSuites.cmake]==])
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_include})
endfunction()
