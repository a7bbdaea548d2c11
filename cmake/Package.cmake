# The Debian package: `cpack -G DEB` in a configured build folder makes kalvinta_VERSION_ARCH.deb
# from the install rules, its dependencies found by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME kalvinta)
set(CPACK_PACKAGE_VENDOR "Kalvinta developers")
set(CPACK_PACKAGE_CONTACT "Kalvinta developers <kalvinta@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-channel oscilloscope and multimeter on a sound card")
# Debian's control file wants lines of at most 80 characters.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Kalvinta & Devidozava turns the stereo line input of a PC sound card into\n"
  "two measuring channels, shown at once as a two-trace oscilloscope and as two\n"
  "multimeter readouts with frequency counters. It records the capture to WAV\n"
  "or the readouts to a text file and saves the scope picture.\n"
  "kalvinta-measure gives the same readouts of a WAV file.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
# CPack installs what the build folder holds; it first builds what it installs, so that
# `cpack -G DEB` works in any configured build folder, also one that built only the program.
set(CPACK_INSTALL_COMMANDS "${CMAKE_COMMAND} --build ${PROJECT_BINARY_DIR} --target \
${KALVINTA_INSTALLED_TARGETS} kalvinta_package_changelog")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What no library link shows: the readouts' seven-segment font, the dialog font's stand-in and
# the Wayland platform plugin.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dseg, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")

# Debian's place for the licence and the package's changelog (of its own format).
set(KALVINTA_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/kalvinta)
string(TIMESTAMP KALVINTA_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(packaging/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
kalvinta_gzipped(${PROJECT_BINARY_DIR}/packaging/changelog)
add_custom_target(kalvinta_package_changelog ALL
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
install(FILES packaging/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${KALVINTA_DOC_DIR})

include(CPack)
