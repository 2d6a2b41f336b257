# Shared helpers for our own targets.

set(BREVANT_SOURCE_ROOT ${CMAKE_SOURCE_DIR})

function(brevant_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# brevant_library(<name> SOURCES ... [PUBLIC_LIBS ...])
# One static library per src/ folder; sources include their headers as "folder/Header.h".
function(brevant_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${BREVANT_SOURCE_ROOT}/src)
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC OFF AUTORCC OFF)
    brevant_warnings(${name})
endfunction()

# brevant_add_resources(<target> <edition>)
# Compiles resources/common and resources/<edition> into the target. Files are stored
# uncompressed so text resources can be read in place.
function(brevant_add_resources target edition)
    foreach(set common ${edition})
        set(base ${BREVANT_SOURCE_ROOT}/resources/${set})
        file(GLOB_RECURSE files CONFIGURE_DEPENDS ${base}/*)
        list(FILTER files EXCLUDE REGEX "/(README[^/]*|[^/]*\\.md)$")
        list(FILTER files EXCLUDE REGEX "^${base}/sources/")
        if(files)
            qt_add_resources(${target} "${target}_${set}"
                PREFIX "/"
                BASE ${base}
                OPTIONS -no-compress
                FILES ${files})
        endif()
    endforeach()
endfunction()

# brevant_test(<name> SOURCES ... LIBS ...)
# One GoogleTest binary per tests/ folder, run on Qt's offscreen platform. OWN_APPLICATION:
# the tests make their own application object, so main makes none.
function(brevant_test name)
    cmake_parse_arguments(ARG "OWN_APPLICATION" "EDITION" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_OWN_APPLICATION)
        set(test_main brevant_test_main_plain)
    else()
        set(test_main brevant_test_main_qt)
    endif()
    target_link_libraries(${name} PRIVATE ${test_main} ${ARG_LIBS} GTest::gtest GTest::gmock)
    target_include_directories(${name} PRIVATE ${BREVANT_SOURCE_ROOT}/tests)
    target_compile_definitions(${name} PRIVATE BREVANT_SOURCE_DIR="${BREVANT_SOURCE_ROOT}")
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    brevant_warnings(${name})
    if(ARG_EDITION)
        brevant_add_resources(${name} ${ARG_EDITION})
    endif()
    gtest_discover_tests(${name}
        TEST_PREFIX "${name}."
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
endfunction()
