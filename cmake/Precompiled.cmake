# Precompiled headers: the standard, Qt and GoogleTest headers most files include are parsed
# once per build instead of once per file. Every target reuses the header of one of four kinds
# (core, widgets, and each again with GoogleTest), compiled in a small target whose flags are
# those of the targets that reuse it. -Winvalid-pch with -Werror fails the build if a reuse
# ever stops matching, rather than silently parsing the headers again.

# ccache cannot cache a compile that reads a precompiled header unless told to be sloppy, so a
# cached build goes without them.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set(brevant_pch_default OFF)
else()
    set(brevant_pch_default ON)
endif()
option(BREVANT_PCH "Precompile the common standard, Qt and GoogleTest headers"
    ${brevant_pch_default})

set(BREVANT_PCH_CORE
    <algorithm> <chrono> <cstdint> <cstdio> <cstring> <functional> <map> <memory> <optional>
    <string> <string_view> <utility> <vector>
    <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QElapsedTimer> <QFile> <QFileInfo>
    <QObject> <QPointer> <QProcess> <QRegularExpression> <QString> <QStringList>
    <QTemporaryDir> <QTimer> <QVariant>)
set(BREVANT_PCH_WIDGETS
    <QAbstractButton> <QApplication> <QDialog> <QGuiApplication> <QImage> <QKeyEvent> <QLabel>
    <QLineEdit> <QPainter> <QPixmap> <QPushButton> <QWidget>)
set(BREVANT_PCH_TEST <gtest/gtest.h>)

# brevant_pch_reach(<target> <widgets-var> <gtest-var> <qt-var>)
# Whether the target reaches Qt Widgets, GoogleTest and Qt Core through what it links,
# directly or through our own libraries.
function(brevant_pch_reach target widgets_var gtest_var qt_var)
    set(queue ${target})
    set(seen)
    set(widgets OFF)
    set(gtest OFF)
    set(qt OFF)
    while(queue)
        list(POP_FRONT queue item)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
        if(item IN_LIST seen OR NOT TARGET ${item})
            continue()
        endif()
        list(APPEND seen ${item})
        if(item MATCHES "^Qt6?::Widgets$")
            set(widgets ON)
        elseif(item MATCHES "^GTest::")
            set(gtest ON)
        elseif(item MATCHES "^Qt6?::Core$")
            set(qt ON)
        endif()
        get_target_property(aliased ${item} ALIASED_TARGET)
        if(aliased)
            list(APPEND queue ${aliased})
            continue()
        endif()
        get_target_property(type ${item} TYPE)
        get_target_property(imported ${item} IMPORTED)
        set(properties INTERFACE_LINK_LIBRARIES)
        if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
            list(APPEND properties LINK_LIBRARIES)
        endif()
        foreach(property IN LISTS properties)
            get_target_property(libs ${item} ${property})
            if(libs)
                list(APPEND queue ${libs})
            endif()
        endforeach()
    endwhile()
    set(${widgets_var} ${widgets} PARENT_SCOPE)
    set(${gtest_var} ${gtest} PARENT_SCOPE)
    set(${qt_var} ${qt} PARENT_SCOPE)
endfunction()

# brevant_pch_targets(<dir> <var>): every target built from sources, under dir.
function(brevant_pch_targets dir var)
    get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    set(targets)
    foreach(target IN LISTS found)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            list(APPEND targets ${target})
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        brevant_pch_targets(${subdir} more)
        list(APPEND targets ${more})
    endforeach()
    set(${var} ${targets} PARENT_SCOPE)
endfunction()

# brevant_pch_anchor(<kind> <headers> <libs>): the target whose header the kind reuses.
function(brevant_pch_anchor kind headers libs)
    set(anchor brevant_pch_${kind})
    set(source ${CMAKE_BINARY_DIR}/${anchor}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// Compiles the ${kind} precompiled header.\n")
    add_library(${anchor} STATIC ${source})
    target_link_libraries(${anchor} PRIVATE ${libs})
    target_precompile_headers(${anchor} PRIVATE ${headers})
    brevant_warnings(${anchor})
endfunction()

# brevant_precompile_headers(): called once every target exists.
function(brevant_precompile_headers)
    if(NOT BREVANT_PCH)
        return()
    endif()
    brevant_pch_targets(${CMAKE_SOURCE_DIR} targets)
    set(core ${BREVANT_PCH_CORE})
    set(widgets ${BREVANT_PCH_CORE} ${BREVANT_PCH_WIDGETS})
    brevant_pch_anchor(core "${core}" Qt6::Core)
    brevant_pch_anchor(core_test "${core};${BREVANT_PCH_TEST}" "Qt6::Core;GTest::gtest")
    if(TARGET Qt6::Widgets)
        brevant_pch_anchor(widgets "${widgets}" Qt6::Widgets)
        brevant_pch_anchor(widgets_test "${widgets};${BREVANT_PCH_TEST}"
            "Qt6::Widgets;GTest::gtest")
    endif()
    foreach(target IN LISTS targets)
        # The resource libraries hold generated data only.
        if(target MATCHES "^brevant_resources_")
            continue()
        endif()
        brevant_pch_reach(${target} reaches_widgets reaches_gtest reaches_qt)
        if(NOT reaches_qt)
            continue()
        endif()
        set(kind core)
        if(reaches_widgets)
            set(kind widgets)
        endif()
        if(reaches_gtest)
            string(APPEND kind _test)
        endif()
        target_precompile_headers(${target} REUSE_FROM brevant_pch_${kind})
        # GCC 12 reports a bounds fault inside std::string's inlined copies when the standard
        # headers come from a precompiled header, and not when the same file parses them.
        target_compile_options(${target} PRIVATE -Winvalid-pch -Wno-error=array-bounds)
        # Generated resource files are plain data.
        get_target_property(sources ${target} SOURCES)
        list(FILTER sources INCLUDE REGEX "/qrc_[^/]*\\.cpp$")
        # So is moc's, and the header would only cost each program's mostly empty moc file
        # more than it saves.
        get_target_property(automoc ${target} AUTOMOC)
        if(automoc)
            get_target_property(autogen ${target} AUTOGEN_BUILD_DIR)
            if(NOT autogen)
                get_target_property(binary_dir ${target} BINARY_DIR)
                set(autogen ${binary_dir}/${target}_autogen)
            endif()
            list(APPEND sources ${autogen}/mocs_compilation.cpp)
        endif()
        if(sources)
            set_source_files_properties(${sources} TARGET_DIRECTORY ${target}
                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
    endforeach()
endfunction()
