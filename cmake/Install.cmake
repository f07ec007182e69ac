# Install rules: `cmake --install <build> --prefix <prefix>` puts the programs,
# the renderer's MP4 module, the desktop entry, the AppStream metadata, the
# icons and the manual pages where a Linux desktop looks for them.
include(GNUInstallDirs)

set(VORTELIA_APP_ID org.vortelia.Vortelia)

install(TARGETS vortelia-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# vortelia-render loads it from there, found from its own folder; loaded, not
# run, it has a shared object's mode.
install(TARGETS vortelia-mp4 LIBRARY DESTINATION ${VORTELIA_MODULE_DIR}
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# Manual pages and the changelog are installed compressed as Debian's policy
# has them: gzip -9, with no name or time stamp in the header, so that the same
# text gives the same bytes. vortelia_gzip(<target> <files...>) compresses each
# file into <file>.gz beside it when <target> (built by default) is built.
find_program(VORTELIA_GZIP gzip REQUIRED)
function(vortelia_gzip target)
  set(compressed)
  foreach(file IN LISTS ARGN)
    add_custom_command(OUTPUT ${file}.gz
                       COMMAND ${VORTELIA_GZIP} -9 -n -k -f ${file}
                       DEPENDS ${file}
                       VERBATIM)
    list(APPEND compressed ${file}.gz)
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${compressed})
endfunction()

# The manual pages name the project's version: configured into the build tree.
set(_manual_pages ${PROJECT_BINARY_DIR}/docs/vortelia-render.1)
configure_file(${PROJECT_SOURCE_DIR}/docs/vortelia-render.1.in ${PROJECT_BINARY_DIR}/docs/vortelia-render.1 @ONLY)
if(TARGET vortelia)
  configure_file(${PROJECT_SOURCE_DIR}/docs/vortelia.1.in ${PROJECT_BINARY_DIR}/docs/vortelia.1 @ONLY)
  list(APPEND _manual_pages ${PROJECT_BINARY_DIR}/docs/vortelia.1)
endif()
vortelia_gzip(vortelia_manual_pages ${_manual_pages})
list(TRANSFORM _manual_pages APPEND .gz)
install(FILES ${_manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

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
