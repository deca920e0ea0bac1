# What `cmake --install` puts where, and the Debian package made from it
# with CPack (`make package`, which runs `cpack -G DEB` in the build
# directory).
#
# The game and its launcher are installed twice over, as two components:
# `programs`, in bin/, which `cmake --install --prefix ~/.local` puts on
# PATH, and `debian`, which only the package takes: the same two in games/,
# as Debian's policy wants for a game, with the copyright file and the
# changelog. Everything else (the desktop entry, icons, metainfo, manual
# pages, README and options-file page) is in both.

# The game and its launcher.
install(TARGETS quov RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
install(PROGRAMS resources/quov-launcher DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
install(TARGETS quov RUNTIME DESTINATION games COMPONENT debian EXCLUDE_FROM_ALL)
install(PROGRAMS resources/quov-launcher DESTINATION games COMPONENT debian EXCLUDE_FROM_ALL)

# The manual pages and the changelog, compressed as Debian wants them, with
# no time stamp in the gzip header.
set(QUOV_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/quov)
set(compressed)
foreach(source IN ITEMS docs/man/quov.6 docs/man/quov-launcher.6 cmake/debian/changelog)
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${name}.gz
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/${source} > ${name}.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/${source}
    VERBATIM)
  list(APPEND compressed ${PROJECT_BINARY_DIR}/${name}.gz)
endforeach()
add_custom_target(quov_compressed_docs ALL DEPENDS ${compressed})

install(FILES ${PROJECT_BINARY_DIR}/quov.6.gz ${PROJECT_BINARY_DIR}/quov-launcher.6.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES README.md DESTINATION ${QUOV_DOC_DIR})
# The README's screenshot and the page it links for players, where its links
# find them; the developers' pages stay in the source tree.
install(FILES docs/screenshot.png docs/options-file.md DESTINATION ${QUOV_DOC_DIR}/docs)
install(FILES cmake/debian/copyright ${PROJECT_BINARY_DIR}/changelog.gz
        DESTINATION ${QUOV_DOC_DIR} COMPONENT debian EXCLUDE_FROM_ALL)

# The package: the files every install gets, and the debian component.
set(CPACK_INSTALL_CMAKE_PROJECTS
  ${PROJECT_BINARY_DIR} Quov Unspecified /
  ${PROJECT_BINARY_DIR} Quov debian /)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quov)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quov")
set(CPACK_PACKAGE_CONTACT "The Quov developers <quov@example.org>")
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
# The fonts the window asks for; the libraries come from dpkg-shlibdeps, with
# the versions the binary needs, or are named here when it is missing.
set(QUOV_PACKAGE_DEPENDS fonts-liberation2)
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  list(PREPEND QUOV_PACKAGE_DEPENDS libqt6widgets6 libqt6gui6 libqt6core6 libjpeg62-turbo libx11-6)
endif()
list(JOIN QUOV_PACKAGE_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)

include(CPack)
