# Installing as a desktop program: the two programs, the menu entry, the
# score file types, the icon, the software centre's description and the
# manual pages; `cpack -G DEB` in the build folder packs the same as a
# Debian package.
include(GNUInstallDirs)

set(SV_APP_ID com.tollanby.Scorevane)
set(SV_PACKAGING ${CMAKE_CURRENT_SOURCE_DIR}/packaging)

install(TARGETS pellory RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${SV_PACKAGING}/pellory.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(SV_UI)
  install(TARGETS quenby8 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${SV_PACKAGING}/quenby8.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${SV_PACKAGING}/${SV_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${SV_PACKAGING}/${SV_APP_ID}.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
  install(FILES ${SV_PACKAGING}/${SV_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  # Drawn by tools/icongen.
  file(GLOB icon_sizes RELATIVE ${SV_PACKAGING}/icons CONFIGURE_DEPENDS ${SV_PACKAGING}/icons/*x*)
  foreach(size ${icon_sizes})
    install(FILES ${SV_PACKAGING}/icons/${size}/${SV_APP_ID}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps)
  endforeach()
endif()

# The synthesizer library is opened by its name, not linked, so the shared
# library scan cannot see it: its package is named here, found from the file
# the build found.
set(SV_FLUIDSYNTH_PACKAGE libfluidsynth3)
find_program(SV_DPKG_QUERY dpkg-query)
if(SV_DPKG_QUERY)
  get_filename_component(fluidsynth_dir ${SV_FLUIDSYNTH_LIBRARY} DIRECTORY)
  execute_process(COMMAND ${SV_DPKG_QUERY} -S ${fluidsynth_dir}/${SV_FLUIDSYNTH_SONAME}
    OUTPUT_VARIABLE fluidsynth_owner ERROR_QUIET RESULT_VARIABLE fluidsynth_found)
  if(fluidsynth_found EQUAL 0 AND fluidsynth_owner MATCHES "^([^:, ]+)")
    set(SV_FLUIDSYNTH_PACKAGE ${CMAKE_MATCH_1})
  endif()
endif()

set(CPACK_PACKAGE_NAME scorevane)
set(CPACK_PACKAGE_VENDOR "Tollanby Software")
set(CPACK_PACKAGE_CONTACT "Tollanby Software <packages@tollanby.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "music notation editor")
set(CPACK_PACKAGE_DESCRIPTION "Scorevane writes, edits, lays out, plays, prints and exports scores.
Notes are entered from the computer keyboard or a MIDI keyboard; pages of
systems are edited in place; scores play through a synthesizer, print, and
export to PDF and Standard MIDI Files; ABC tunes are imported.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The General MIDI SoundFont the synthesizer plays, and the faces that stand
# in for the scores' Windows fonts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "${SV_FLUIDSYNTH_PACKAGE}, fluid-soundfont-gm, fonts-liberation2, fonts-dejavu-core")
# Exported PDF documents open in the desktop's viewer through xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
