# The Debian package: `cpack -G DEB` in the build dir writes vortelia_<version>_<arch>.deb.
set(CPACK_PACKAGE_NAME vortelia)
set(CPACK_PACKAGE_VENDOR "Vortelia developers")
set(CPACK_PACKAGE_CONTACT "Vortelia developers <dev@vortelia.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_HOMEPAGE_URL https://vortelia.org)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Mandelbrot set explorer")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Vortelia draws the Mandelbrot set in one window: give the rectangle of the\n"
  "complex plane, the iteration limit and one of five colour schemes, press\n"
  "Starta, and zoom into any detail by dragging a rectangle over the picture.\n"
  "Its user interface is in Swedish.\n"
  ".\n"
  "The package also holds vortelia-render, which renders the same pictures\n"
  "from the command line into PNG or PPM files, and zoom movies whose every\n"
  "frame is such a picture into MP4 (H.264) files or PNG sequences.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The "package" preset configures with the prefix /usr too, so that
# GNUInstallDirs puts the MP4 module into Debian's multiarch library folder
# (/usr/lib/<triplet>/vortelia): CPack's DEB generator writes maintainer scripts
# that run ldconfig for any shared object in /usr/lib or a folder right below
# it, which a module loaded by its path does not need.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vortelia developers <dev@vortelia.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
if(TARGET vortelia)
  # The window asks for Arial, which fontconfig maps onto Liberation Sans; Qt's
  # own Swedish texts for its dialogs (qt_sv.qm) come with the translations.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, qt6-translations-l10n")
endif()

# The runtime libraries (libpng, zlib, ISA-L, Qt, and libavcodec, libavformat,
# libavutil and libswscale for the movies, which only the MP4 module links)
# come from dpkg-shlibdeps above.
#
# The copyright file: Debian's libavcodec links libx264 (GPL-2+), so the
# programs, taken with the libraries they link, are GPL-2+ as a whole.
file(WRITE ${PROJECT_BINARY_DIR}/package/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: Vortelia\n"
  "Upstream-Contact: Vortelia developers <dev@vortelia.org>\n"
  "Source: https://vortelia.org\n"
  "\n"
  "Files: *\n"
  "Copyright: 2026 Vortelia developers\n"
  "License: GPL-2+\n"
  "Comment: vortelia-render writes H.264 video through libavcodec, which Debian\n"
  " builds with libx264, licensed under the GNU General Public License version 2\n"
  " or later. The binary package, its programs taken as a whole with the\n"
  " libraries they link, is therefore distributed under the GNU General Public\n"
  " License, version 2 or (at your option) any later version.\n"
  "\n"
  "License: GPL-2+\n"
  " This program is free software; you can redistribute it and/or modify it\n"
  " under the terms of the GNU General Public License as published by the Free\n"
  " Software Foundation; either version 2 of the License, or (at your option)\n"
  " any later version.\n"
  " .\n"
  " This program is distributed in the hope that it will be useful, but WITHOUT\n"
  " ANY WARRANTY; without even the implied warranty of MERCHANTABILITY or\n"
  " FITNESS FOR A PARTICULAR PURPOSE. See the GNU General Public License for\n"
  " more details.\n"
  " .\n"
  " On Debian systems, the complete text of the GNU General Public License\n"
  " version 2 can be found in /usr/share/common-licenses/GPL-2.\n")
install(FILES ${PROJECT_BINARY_DIR}/package/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vortelia)

# The changelog, in Debian's format. The version has no Debian revision: the
# package is native, built from this tree, so it is changelog.gz (not
# changelog.Debian.gz), compressed as Debian's policy has it. Its newest entry
# must name the project's version.
file(STRINGS ${PROJECT_SOURCE_DIR}/docs/changelog _changelog_head LIMIT_COUNT 1)
if(NOT _changelog_head MATCHES "^vortelia \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "docs/changelog: the newest entry is '${_changelog_head}', "
                      "not vortelia (${PROJECT_VERSION}): add an entry for this version")
endif()
set(_changelog ${PROJECT_BINARY_DIR}/package/changelog)
configure_file(${PROJECT_SOURCE_DIR}/docs/changelog ${_changelog} COPYONLY)
vortelia_gzip(vortelia_changelog ${_changelog})
install(FILES ${_changelog}.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vortelia)

include(CPack)
