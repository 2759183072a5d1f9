# Precompiled headers for the Qt, GoogleTest and standard headers most sources include.
#
# Parsing those headers is most of the work in compiling a typical source here, and every build
# (the normal one, the sanitizer one, each developer's) parses them again for every source. One
# header is precompiled per group of targets whose flags agree, and the rest of the group
# reuses it: the lower layers, the widget layers, and the test programs. The groups follow the
# layers, so a layer's precompiled header names nothing that layer may not use.
#
# A precompiled header hides a missing #include. Configure with -DQOR_PCH=OFF to compile each
# source on its own includes alone.
option(QOR_PCH "Precompile the most included Qt, GoogleTest and standard headers" ON)

if(QOR_PCH)
  # ccache caches compiles that use a precompiled header only with these relaxations; set for
  # each compile, so a developer's own ccache configuration keeps everything else.
  if(CCACHE_PROGRAM)
    execute_process(COMMAND ${CCACHE_PROGRAM} --get-config sloppiness
                    OUTPUT_VARIABLE qor_ccache_sloppiness OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET)
    string(REPLACE "," ";" qor_ccache_sloppiness "${qor_ccache_sloppiness}")
    list(APPEND qor_ccache_sloppiness pch_defines time_macros include_file_mtime
         include_file_ctime)
    list(REMOVE_DUPLICATES qor_ccache_sloppiness)
    list(REMOVE_ITEM qor_ccache_sloppiness "")
    string(REPLACE ";" "," qor_ccache_sloppiness "${qor_ccache_sloppiness}")
    set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_SLOPPINESS=${qor_ccache_sloppiness}
                                    ${CCACHE_PROGRAM})
  endif()
  # A header the compiler turns down (a flag or macro that differs from the one it was made
  # with) costs the full parse again. CMake has GCC say so; a warning, not a failed build.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-error=invalid-pch)
  endif()
endif()

set(QOR_PCH_STD <algorithm> <array> <functional> <memory> <optional> <utility> <vector>)
set(QOR_PCH_QTCORE
    <QByteArray> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QLocale> <QObject> <QPointer>
    <QString> <QStringList> <QStringView> <QTimer> <QUrl>)
set(QOR_PCH_QTWIDGETS
    <QAction> <QApplication> <QCheckBox> <QComboBox> <QGridLayout> <QGroupBox> <QHBoxLayout>
    <QImage> <QLabel> <QLineEdit> <QMenu> <QMessageBox> <QMouseEvent> <QPainter>
    <QPushButton> <QScreen> <QSpinBox> <QStyledItemDelegate> <QVBoxLayout> <QWidget>)
# Not QtTest: its headers test the macros naming each test program's build and source
# folders, which differ between the programs.
set(QOR_PCH_TESTS <gtest/gtest.h> <QElapsedTimer> <QProcess> <QTemporaryDir>)

# qor_pch(<donor> <headers> REUSED_BY <targets>...)
function(qor_pch donor)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "HEADERS;REUSED_BY")
  if(NOT QOR_PCH)
    return()
  endif()
  target_precompile_headers(${donor} PRIVATE ${arg_HEADERS})
  foreach(target IN LISTS arg_REUSED_BY)
    target_precompile_headers(${target} REUSE_FROM ${donor})
  endforeach()
endfunction()

# Whether <target> links <library>, directly or through the project's own libraries.
function(qor_links_to target library out)
  set(${out} FALSE PARENT_SCOPE)
  get_target_property(links ${target} LINK_LIBRARIES)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY" OR NOT links)
    get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
  endif()
  foreach(link IN LISTS links)
    if(link STREQUAL library)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    if(TARGET ${link} AND NOT link MATCHES "::")
      qor_links_to(${link} ${library} found)
      if(found)
        set(${out} TRUE PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
endfunction()

# Every target made in <dir> and the folders below it.
function(qor_targets_under dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    qor_targets_under(${subdir} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The lower layers link Qt Core and Gui at most; from widgets up they have Qt Widgets too.
# (The audio header readers are plain C++ and keep to their own includes.)
function(qor_product_pch)
  qor_pch(qor_core HEADERS ${QOR_PCH_STD} ${QOR_PCH_QTCORE}
          REUSED_BY qor_skin qor_platform qor_playlist qor_playback qor_tags qor_options)
  # GStreamer's flags bring -pthread, whose _REENTRANT the shared header was not made with.
  qor_pch(qor_sound HEADERS ${QOR_PCH_STD} ${QOR_PCH_QTCORE})
  if(TARGET qor_widgets)
    qor_pch(qor_widgets HEADERS ${QOR_PCH_STD} ${QOR_PCH_QTCORE} ${QOR_PCH_QTWIDGETS}
            REUSED_BY qor_ui qor_app)
  endif()
endfunction()

# Every program under tests/ that links the test support library, and the libraries between.
# GCC turns a header down when a macro it was made with has another value now, and QtTest
# gives each test program its own folder macros; so the header is made by a target of its
# own, with the test programs' flags but without QtTest.
function(qor_tests_pch)
  if(NOT QOR_PCH)
    return()
  endif()
  qor_targets_under(${CMAKE_SOURCE_DIR}/tests candidates)
  set(users)
  foreach(target IN LISTS candidates)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "EXECUTABLE|STATIC_LIBRARY")
      continue()
    endif()
    qor_links_to(${target} qor_test_support found)
    if(found OR target STREQUAL "qor_test_support")
      list(APPEND users ${target})
    endif()
  endforeach()
  find_package(GTest REQUIRED)
  set(source ${CMAKE_BINARY_DIR}/qor_tests_pch.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Makes the test programs' precompiled header.\n")
  add_library(qor_tests_pch OBJECT ${source})
  target_link_libraries(qor_tests_pch PRIVATE GTest::gtest Qt6::Widgets)
  qor_pch(qor_tests_pch HEADERS ${QOR_PCH_STD} ${QOR_PCH_QTCORE} ${QOR_PCH_QTWIDGETS}
          ${QOR_PCH_TESTS} REUSED_BY ${users})
endfunction()
