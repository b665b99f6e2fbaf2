# Shared build rules of the areas.
#
# Each area folder is one shared library `velmor_<area>` whose sources are every .cpp/.h below
# the folder (so that parallel work on one area never fights over a source list). Shared
# libraries keep every object file, so the static registration objects of windows, settings
# pages and commands always run when the program or a test loads the area; they also keep the
# many test executables quick to link.

set(VELMOR_WARNINGS -Wall -Wextra -Wno-unused-parameter)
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

function(velmor_pch target)
    target_precompile_headers(${target} PRIVATE ${VELMOR_PCH_HEADERS})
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
    velmor_pch(test_${name})
    gtest_discover_tests(test_${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VELMOR_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
