# cmake --install: the layout a Linux program has. The executable lives in its own directory
# under libexec with the help file beside it, where the help engine looks (the kernel resolves
# the link in bin, so the program sees its real directory); bin holds a link to it and the
# command-line companion. Settings written beside the program go to the per-user store, since
# that directory is not the user's to write.
include(GNUInstallDirs)

set(program_dir ${CMAKE_INSTALL_LIBEXECDIR}/pictavo)
install(TARGETS pictavo RUNTIME DESTINATION ${program_dir})
install(FILES ${PROJECT_SOURCE_DIR}/docs/pictavo.hlp DESTINATION ${program_dir})
install(TARGETS pictavo-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# A relative link, so that the tree works under any prefix and DESTDIR.
file(RELATIVE_PATH program_from_bin ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBEXECDIR}/pictavo/pictavo)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/install)
file(CREATE_LINK ${program_from_bin} ${PROJECT_BINARY_DIR}/install/pictavo SYMBOLIC)
install(FILES ${PROJECT_BINARY_DIR}/install/pictavo DESTINATION ${CMAKE_INSTALL_BINDIR})

# The desktop entry, its icon and the AppStream metadata that software centres show;
# shared-mime-info already defines the picture types they name.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/pictavo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${PROJECT_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/org.pictavo.Pictavo.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# File managers find the thumbnailer here and run pictavo-render from PATH.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/pictavo.thumbnailer DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/pictavo.1 ${PROJECT_SOURCE_DIR}/packaging/pictavo-render.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Everything the rules above install, so that one build of it (scripts/run.sh builds it) is
# enough for cmake --install.
add_custom_target(pictavo_installed_parts)
add_dependencies(pictavo_installed_parts pictavo pictavo-render pictavo_icon_pngs)
