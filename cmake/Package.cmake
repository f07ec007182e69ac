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
  "from the command line into PNG or PPM files.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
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

include(CPack)
