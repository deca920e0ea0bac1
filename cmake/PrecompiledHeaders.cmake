# Precompiled headers. A clean tree spent most of its build parsing the same
# Qt Widgets and GoogleTest headers again for every source file; each header
# set below is now compiled once per tree and reused by every target whose
# compiler options match it.
#
# A precompiled header holds only for the options it was built with, and the
# compilers check it: position-independent code must be the same kind (Qt's
# targets compile with -fPIC, the Qt-free tests as position-independent
# executables), and gcc (-Winvalid-pch, which CMake adds, with -Werror) and
# clang refuse a header built with other macro values than their users'. So
# each header is built in a target that defines no macro its users lack, and
# holds no header that tests a macro whose value differs between its users:
# <QTest> stays out, as it reads each test folder's QT_TESTCASE_BUILDDIR.
#
# gcc (12 here) builds without them: it does not keep a header's
# "#pragma GCC diagnostic" in the precompiled header, so the false
# -Warray-bounds that libstdc++'s <string> silences that way break the
# -Werror build. -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without them
# with clang too, which shows a source that lacks an #include the
# precompiled header gave it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(CMAKE_DISABLE_PRECOMPILE_HEADERS ON)
endif()

# Qt Widgets, and what the widget code includes most, for the game's Qt
# libraries and programs.
set(QUOV_QT_PCH_HEADERS
  <QAction> <QApplication> <QKeyEvent> <QMenuBar> <QMessageBox> <QPainter>
  <QPushButton> <QLabel> <QScreen> <QTimer> <QWidget> <QWindow>
  <algorithm> <functional> <memory> <optional> <string> <vector>)

# GoogleTest, and what the tests include most.
set(QUOV_GTEST_PCH_HEADERS
  <gtest/gtest.h> <filesystem> <functional> <optional> <string> <vector>)

# Makes <name>, a target whose only work is the precompiled header of
# HEADERS, compiled with the options that LIBS give; CMake wants a target to
# have a source, so it gets an empty one. An EXECUTABLE one serves users that
# are position-independent executables rather than Qt's -fPIC, and its LIBS
# must give it a main().
function(quov_add_pch_target name)
  cmake_parse_arguments(ARG "EXECUTABLE" "" "HEADERS;LIBS" ${ARGN})
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "")
  if(ARG_EXECUTABLE)
    add_executable(${name} ${source})
  else()
    add_library(${name} OBJECT ${source})
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  list(REMOVE_DUPLICATES ARG_HEADERS)
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()
