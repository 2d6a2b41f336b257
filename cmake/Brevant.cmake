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

# Where the build writes the resources it makes: ${BREVANT_GENERATED_ROOT}/<set>/BITMAP/<name>
# (drawn by tools/artwork) and TEXT/PAGESEN.
set(BREVANT_GENERATED_ROOT ${CMAKE_BINARY_DIR}/artwork)

# brevant_artwork_sources(<set> <descriptions-var> <files-var>)
# The artwork descriptions of a resource set (resources/<set>/sources/*.art), and those with
# every file they include.
function(brevant_artwork_sources set tops_var files_var)
    file(GLOB tops CONFIGURE_DEPENDS ${BREVANT_SOURCE_ROOT}/resources/${set}/sources/*.art)
    list(SORT tops)
    set(queue ${tops})
    set(seen)
    while(queue)
        list(POP_FRONT queue file)
        if(file IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${file})
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
        file(STRINGS ${file} includes REGEX "^include[ \t]+")
        get_filename_component(dir ${file} DIRECTORY)
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^include[ \t]+([^ \t]+).*$" "\\1" relative "${line}")
            get_filename_component(absolute ${relative} ABSOLUTE BASE_DIR ${dir})
            list(APPEND queue ${absolute})
        endforeach()
    endwhile()
    set(${tops_var} ${tops} PARENT_SCOPE)
    set(${files_var} ${seen} PARENT_SCOPE)
endfunction()

# brevant_generated_resources(<set> <bitmaps-var> <texts-var>)
# The files the build makes for a resource set, known at configure time: one bitmap per
# "picture" of its descriptions and a "U" and a "D" one per "button" and "toggle"; and, when
# the set has scripts in other languages, the English script again as TEXT/PAGESEN so that a
# switch back to English finds it.
function(brevant_generated_resources set bitmaps_var texts_var)
    brevant_artwork_sources(${set} tops files)
    set(names)
    foreach(file IN LISTS files)
        file(STRINGS ${file} lines REGEX "^(picture|button|toggle)[ \t]+[A-Za-z0-9_]+")
        foreach(line IN LISTS lines)
            string(REGEX MATCH "^([a-z]+)[ \t]+([A-Za-z0-9_]+)" matched "${line}")
            if(CMAKE_MATCH_1 STREQUAL "picture")
                list(APPEND names ${CMAKE_MATCH_2})
            else()
                list(APPEND names ${CMAKE_MATCH_2}U ${CMAKE_MATCH_2}D)
            endif()
        endforeach()
    endforeach()
    foreach(name IN LISTS names)
        # Two resources of one name would leave it to chance which one the program sees.
        if(EXISTS ${BREVANT_SOURCE_ROOT}/resources/${set}/BITMAP/${name})
            message(FATAL_ERROR "resources/${set}/BITMAP/${name} is also drawn by tools/artwork")
        endif()
    endforeach()
    list(TRANSFORM names PREPEND ${BREVANT_GENERATED_ROOT}/${set}/BITMAP/)

    set(texts)
    set(script ${BREVANT_SOURCE_ROOT}/resources/${set}/TEXT/PAGES)
    file(GLOB languages CONFIGURE_DEPENDS ${script}?*)
    if(languages AND EXISTS ${script})
        set(texts ${BREVANT_GENERATED_ROOT}/${set}/TEXT/PAGESEN)
    endif()
    set(${bitmaps_var} ${names} PARENT_SCOPE)
    set(${texts_var} ${texts} PARENT_SCOPE)
endfunction()

# brevant_add_resources(<target> <edition>)
# Compiles resources/common and resources/<edition> into the target, with the pictures and
# texts the build makes for them. Files are stored uncompressed so text resources can be read
# in place; the generated pictures are read through QFile and may be compressed.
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

        if(NOT TARGET brevant_generated_${set})
            continue()
        endif()
        brevant_generated_resources(${set} bitmaps texts)
        if(bitmaps)
            qt_add_resources(${target} "${target}_${set}_pictures"
                PREFIX "/"
                BASE ${BREVANT_GENERATED_ROOT}/${set}
                FILES ${bitmaps})
        endif()
        if(texts)
            qt_add_resources(${target} "${target}_${set}_texts"
                PREFIX "/"
                BASE ${BREVANT_GENERATED_ROOT}/${set}
                OPTIONS -no-compress
                FILES ${texts})
        endif()
        add_dependencies(${target} brevant_generated_${set})
    endforeach()
endfunction()

# brevant_test(<name> SOURCES ... LIBS ...)
# One GoogleTest binary per tests/ folder, run on Qt's offscreen platform. OWN_APPLICATION:
# the tests make their own application object, so main makes none. CORE: the tests need no
# display, so main makes a QCoreApplication and nothing of the user interface is linked.
function(brevant_test name)
    cmake_parse_arguments(ARG "OWN_APPLICATION;CORE" "EDITION" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_OWN_APPLICATION)
        set(test_main brevant_test_main_plain)
    elseif(ARG_CORE)
        set(test_main brevant_test_main_core)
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
