# `cmake --install` lays the player out under the prefix the way a desktop finds it, and CPack
# turns the same layout into a Debian package (`cpack -G DEB` in the build folder).
include(GNUInstallDirs)

configure_file(${CMAKE_SOURCE_DIR}/dist/pelmora.desktop.in ${CMAKE_BINARY_DIR}/dist/pelmora.desktop @ONLY)
# The notification picture beside the program in the build folder too (img/ next to it).
configure_file(${CMAKE_SOURCE_DIR}/dist/pelmora-256.png ${CMAKE_BINARY_DIR}/img/PelmoraToast.png COPYONLY)

if(TARGET pelmora)
  install(TARGETS pelmora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # Translations and resources go where the program looks after its own folder: ../share/pelmora.
  install(DIRECTORY ${CMAKE_BINARY_DIR}/lang/ DESTINATION ${CMAKE_INSTALL_DATADIR}/pelmora/lang
          OPTIONAL FILES_MATCHING PATTERN "*.qm")
endif()
install(FILES ${CMAKE_SOURCE_DIR}/dist/pelmora-256.png DESTINATION ${CMAKE_INSTALL_DATADIR}/pelmora/img
        RENAME PelmoraToast.png)
install(FILES ${CMAKE_BINARY_DIR}/dist/pelmora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/dist/pelmora.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/dist/pelmora-256.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
        RENAME pelmora.png)
install(FILES ${CMAKE_SOURCE_DIR}/dist/org.pelmora.pelmora.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelmora)
set(CPACK_PACKAGE_VENDOR "Pelmora developers")
set(CPACK_PACKAGE_CONTACT "Pelmora developers <pelmora@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop media player for files, folders, streams and playlists")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
# The shared libraries the program links come from dpkg-shlibdeps; what it loads at run time
# without linking it (Qt's X11 platform plugin, FFmpeg's capture inputs) is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
string(REGEX MATCH "^[0-9]+" avdevice_major "${FFMPEG_libavdevice_VERSION}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libavdevice${avdevice_major}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "dbus-user-session, fonts-liberation2, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "ffmpeg")
include(CPack)
