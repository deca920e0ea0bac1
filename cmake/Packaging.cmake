# What `cmake --install` adds besides the game, its icon, its desktop entry
# and its launcher, and the Debian package made from all of it with CPack
# (`make package`, which runs `cpack -G DEB` in the build directory).

set(QUOV_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/quov)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${QUOV_DOC_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/screenshot.png DESTINATION ${QUOV_DOC_DIR}/docs)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quov)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quov")
set(CPACK_PACKAGE_CONTACT "Quov developers <quov@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "computer tennis for two players on one keyboard")
set(CPACK_PACKAGE_DESCRIPTION
  "Two players share one keyboard and one window: the left paddle follows the\n"
  "W, S, A and D keys, the right one the arrow keys, and a ball bounces between\n"
  "them until one player reaches the target score. Names, speeds and the target\n"
  "score are kept in Options.ini.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quov.example.org")
# The fonts the window asks for, and the tools that register the desktop
# entry; the libraries come from dpkg-shlibdeps, with the versions the binary
# needs, or are named here when it is missing.
set(QUOV_PACKAGE_DEPENDS fonts-liberation2 desktop-file-utils)
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  list(PREPEND QUOV_PACKAGE_DEPENDS libqt6widgets6 libqt6gui6 libqt6core6 libjpeg62-turbo)
endif()
list(JOIN QUOV_PACKAGE_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)

include(CPack)
