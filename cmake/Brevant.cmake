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

# brevant_generated_resources(<set> <bitmaps-var> <texts-var> [<scaled-var> <labels-var>])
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
    # The same at the screen ratios the pictures are also drawn for.
    set(scaled)
    foreach(ratio IN ITEMS 1.5 2)
        foreach(name IN LISTS names)
            list(APPEND scaled ${BREVANT_GENERATED_ROOT}/${set}/BITMAP/${name}@${ratio}x)
        endforeach()
    endforeach()
    list(TRANSFORM names PREPEND ${BREVANT_GENERATED_ROOT}/${set}/BITMAP/)
    set(labels)
    if(names)
        set(labels ${BREVANT_GENERATED_ROOT}/${set}/ACCESS/${set})
    endif()

    set(texts)
    set(script ${BREVANT_SOURCE_ROOT}/resources/${set}/TEXT/PAGES)
    file(GLOB languages CONFIGURE_DEPENDS ${script}?*)
    if(languages AND EXISTS ${script})
        set(texts ${BREVANT_GENERATED_ROOT}/${set}/TEXT/PAGESEN)
    endif()
    set(${bitmaps_var} ${names} PARENT_SCOPE)
    set(${texts_var} ${texts} PARENT_SCOPE)
    if(ARGC GREATER 3)
        set(${ARGV3} ${scaled} PARENT_SCOPE)
        set(${ARGV4} ${labels} PARENT_SCOPE)
    endif()
endfunction()

# brevant_set_resources(<set>)
# One library per resource set, brevant_resources_<set>, holding resources/<set> and the
# pictures and texts the build makes for it; an edition's library also links the common one.
# Every program and test of an edition links it, so each set is compiled once per build rather
# than once per target. Files are stored uncompressed so that they can be read in place: a
# page's picture is then neither copied nor decompressed before it is first drawn. Called where
# the artwork is drawn, so that the generated files are known in this directory.
function(brevant_set_resources set)
    set(library brevant_resources_${set})
    set(anchor ${CMAKE_CURRENT_BINARY_DIR}/${library}.cpp)
    file(CONFIGURE OUTPUT ${anchor} CONTENT "// This library's resources come in as objects.\n")
    add_library(${library} STATIC ${anchor})
    target_link_libraries(${library} PUBLIC Qt6::Core)
    if(NOT set STREQUAL "common")
        target_link_libraries(${library} PUBLIC brevant_resources_common)
    endif()

    set(base ${BREVANT_SOURCE_ROOT}/resources/${set})
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${base}/*)
    list(FILTER files EXCLUDE REGEX "/(README[^/]*|[^/]*\\.md)$")
    list(FILTER files EXCLUDE REGEX "^${base}/sources/")
    if(files)
        qt_add_resources(${library} "${library}"
            PREFIX "/"
            BASE ${base}
            OPTIONS -no-compress
            FILES ${files})
    endif()

    if(NOT TARGET brevant_generated_${set})
        return()
    endif()
    brevant_generated_resources(${set} bitmaps texts scaled labels)
    set(generated ${bitmaps} ${labels} ${scaled} ${texts})
    if(generated)
        qt_add_resources(${library} "${library}_generated"
            PREFIX "/"
            BASE ${BREVANT_GENERATED_ROOT}/${set}
            OPTIONS -no-compress
            FILES ${generated})
    endif()
    add_dependencies(${library} brevant_generated_${set})
endfunction()

# brevant_add_resources(<target> <edition>)
# Gives the target its edition's resources (see brevant_set_resources).
function(brevant_add_resources target edition)
    if(NOT TARGET brevant_resources_${edition})
        message(FATAL_ERROR "no resources for the edition ${edition}")
    endif()
    target_link_libraries(${target} PRIVATE brevant_resources_${edition})
endfunction()

# brevant_test(<name> SOURCES ... LIBS ...)
# One GoogleTest binary per tests/ folder, run on Qt's offscreen platform. OWN_APPLICATION:
# the tests make their own application object, so main makes none. CORE: the tests need no
# display, so main makes a QCoreApplication and nothing of the user interface is linked.
function(brevant_test name)
    cmake_parse_arguments(ARG "OWN_APPLICATION;CORE" "EDITION" "SOURCES;LIBS;LABELS" ${ARGN})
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
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600 LABELS "${ARG_LABELS}")
endfunction()
