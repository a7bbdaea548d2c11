# Installed as a desktop program in a normal prefix: the programs in bin/, the tool's picture
# module in a folder of its own in the library folder, the help page and the default settings in
# share/kalvinta/ (where the program finds the page), the menu entry, icons, AppStream metainfo
# and manual pages.
include(GNUInstallDirs)
set(KALVINTA_DATA_DIR ${CMAKE_INSTALL_DATADIR}/kalvinta)

install(TARGETS Kalvinta kalvinta-measure RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The same program under the lower-case name that a command line expects of a Linux program.
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging)
file(CREATE_LINK Kalvinta ${PROJECT_BINARY_DIR}/packaging/kalvinta SYMBOLIC)
install(FILES ${PROJECT_BINARY_DIR}/packaging/kalvinta DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS kalvinta-measure-picture LIBRARY DESTINATION ${KALVINTA_PICTURE_DIR})
install(FILES docs/help.html DESTINATION ${KALVINTA_DATA_DIR} RENAME Kalvinta.html)
install(DIRECTORY docs/help DESTINATION ${KALVINTA_DATA_DIR})
install(FILES settings/Kalvinta.default.ini DESTINATION ${KALVINTA_DATA_DIR})

install(FILES packaging/org.kalvinta.kalvinta.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/org.kalvinta.kalvinta.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
set(icon_dir ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
# Every size that the desktop's icon theme looks for, and the scalable one. The 32 px picture is
# the program's own (ProgramIcon.cpp draws the same); the others are made from the SVG with
# Debian's librsvg2-bin:
#   for s in 16 24 48 64 128 256; do rsvg-convert -w $s -h $s kalvinta.svg -o kalvinta-$s.png; done
foreach(size 16 24 32 48 64 128 256)
  install(FILES app/icons/kalvinta-${size}.png DESTINATION ${icon_dir}/${size}x${size}/apps
          RENAME kalvinta.png)
endforeach()
install(FILES app/icons/kalvinta.svg DESTINATION ${icon_dir}/scalable/apps)

# Manual pages (and the package's changelog) are kept compressed, as Debian has them: a file
# of the build folder beside which its .gz is made.
find_program(KALVINTA_GZIP gzip REQUIRED)
function(kalvinta_gzipped file)
  add_custom_command(OUTPUT ${file}.gz
    COMMAND ${KALVINTA_GZIP} -9 -n -k -f ${file}
    DEPENDS ${file} VERBATIM)
endfunction()

set(man_folder ${PROJECT_BINARY_DIR}/man)
set(man_pages)
foreach(page Kalvinta kalvinta-measure)
  configure_file(docs/man/${page}.1.in ${man_folder}/${page}.1 @ONLY)
  kalvinta_gzipped(${man_folder}/${page}.1)
  list(APPEND man_pages ${man_folder}/${page}.1.gz)
endforeach()
# The lower-case name has the same page.
file(CREATE_LINK Kalvinta.1.gz ${man_folder}/kalvinta.1.gz SYMBOLIC)
install(FILES ${man_pages} ${man_folder}/kalvinta.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

add_custom_target(kalvinta_man_pages ALL DEPENDS ${man_pages})

# Everything that the rules above install is made by these targets.
set(KALVINTA_INSTALLED_TARGETS
  "Kalvinta kalvinta-measure kalvinta-measure-picture kalvinta_help_page kalvinta_man_pages")
