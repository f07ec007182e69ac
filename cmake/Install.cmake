# Install rules: `cmake --install <build> --prefix <prefix>` puts the programs,
# the renderer's MP4 module, the desktop entry, the AppStream metadata, the
# icons and the manual page where a Linux desktop looks for them.
include(GNUInstallDirs)

set(VORTELIA_APP_ID org.vortelia.Vortelia)

install(TARGETS vortelia-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# vortelia-render loads it from there, found from its own folder; loaded, not
# run, it has a shared object's mode.
install(TARGETS vortelia-mp4 LIBRARY DESTINATION ${VORTELIA_MODULE_DIR}
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# The manual page names the project's version: configured into the build tree.
configure_file(${PROJECT_SOURCE_DIR}/docs/vortelia-render.1.in ${PROJECT_BINARY_DIR}/docs/vortelia-render.1 @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/docs/vortelia-render.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

foreach(size IN ITEMS 16 22 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/data/icons/hicolor/${size}x${size}/apps/${VORTELIA_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The menu entry and the metadata describe the window program: they come with it.
if(TARGET vortelia)
  install(TARGETS vortelia RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/data/${VORTELIA_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  configure_file(${PROJECT_SOURCE_DIR}/data/${VORTELIA_APP_ID}.metainfo.xml.in
                 ${PROJECT_BINARY_DIR}/data/${VORTELIA_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/data/${VORTELIA_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()
