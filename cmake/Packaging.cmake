# What `cmake --install` puts where. The Debian package (debian/, built by
# `make package`) installs the same files under /usr, with the game and its
# launcher in games/ rather than bin/, as Debian's policy wants for a game:
# its rules configure with CMAKE_INSTALL_BINDIR=games. Its copyright file and
# changelog are debian/'s own, which debhelper installs.

# The game and its launcher.
install(TARGETS quov RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS resources/quov-launcher DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual pages, compressed as Debian wants them, with no time stamp in
# the gzip header.
set(QUOV_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/quov)
set(compressed)
foreach(source IN ITEMS docs/man/quov.6 docs/man/quov-launcher.6)
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${name}.gz
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/${source} > ${name}.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/${source}
    VERBATIM)
  list(APPEND compressed ${PROJECT_BINARY_DIR}/${name}.gz)
endforeach()
add_custom_target(quov_compressed_docs ALL DEPENDS ${compressed})

install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES README.md DESTINATION ${QUOV_DOC_DIR})
# The README's screenshot and the page it links for players, where its links
# find them; the developers' pages stay in the source tree, and the README
# names them without a link.
install(FILES docs/screenshot.png docs/options-file.md DESTINATION ${QUOV_DOC_DIR}/docs)
