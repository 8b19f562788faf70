# cpack -G DEB: a Debian package of the install tree with prefix /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qv217r-config)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "qv217r-config maintainers <qv217r@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration utility for the QV217R wireless gaming mouse")
set(CPACK_PACKAGE_DESCRIPTION
  "A tray application and a command-line tool for the QV217R wireless gaming
mouse. They keep five profiles (button functions, DPI levels, polling rate,
lighting and the desktop's pointer settings) and write the applied one to the
mouse through its USB receiver whenever it is plugged in and after the
computer wakes from sleep.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://example.com/qv217r)
# The libraries the programs link come from dpkg-shlibdeps; the rest is what they open at run
# time: the skin's fonts (metric twins of Arial and Calibri) and udev for the receiver's rule.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fonts-crosextra-carlito, udev")
# The file dialogs speak the chosen language with Qt's own catalogues; English without them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
# GNOME shows tray icons only with this extension.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS gnome-shell-extension-appindicator)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/data/debian/postinst
  ${PROJECT_SOURCE_DIR}/data/debian/postrm
  ${PROJECT_SOURCE_DIR}/data/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
