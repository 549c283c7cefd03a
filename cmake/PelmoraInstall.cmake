# SPDX-License-Identifier: GPL-3.0-or-later
# `cmake --install` lays the player out under the prefix the way a desktop finds it, and CPack
# turns the same layout into a Debian package (`cpack -G DEB` in the build folder).
include(GNUInstallDirs)

configure_file(${CMAKE_SOURCE_DIR}/dist/pelmora.desktop.in ${CMAKE_BINARY_DIR}/dist/pelmora.desktop @ONLY)
# The notification picture beside the program in the build folder too (img/ next to it).
configure_file(${CMAKE_SOURCE_DIR}/dist/pelmora-256.png ${CMAKE_BINARY_DIR}/img/PelmoraToast.png COPYONLY)

# The maintainer named in the package; a packager sets an address of their own.
set(PELMORA_MAINTAINER "Pelmora developers <developers@pelmora.example>" CACHE STRING "Maintainer of the Debian package")
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/pelmora)

if(TARGET pelmora)
  install(TARGETS pelmora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The manual page comes from the program's own tables (its switches and default keys).
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/dist/pelmora.1.gz
    COMMAND sh -c "\"$1\" --manual-page > pelmora.1 && gzip -9nf pelmora.1" sh $<TARGET_FILE:pelmora>
    DEPENDS pelmora
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/dist
    COMMENT "Writing the manual page"
    VERBATIM)
  add_custom_target(manual_page ALL DEPENDS ${CMAKE_BINARY_DIR}/dist/pelmora.1.gz)
  install(FILES ${CMAKE_BINARY_DIR}/dist/pelmora.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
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
# Debian's documentation of a package: its licence terms and its history (compressed, as policy wants).
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/dist/changelog.gz
  COMMAND sh -c "gzip -9nc \"$1\" > changelog.gz" sh ${CMAKE_SOURCE_DIR}/dist/changelog
  DEPENDS ${CMAKE_SOURCE_DIR}/dist/changelog
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/dist
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/dist/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/dist/copyright ${CMAKE_BINARY_DIR}/dist/changelog.gz DESTINATION ${doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelmora)
set(CPACK_PACKAGE_VENDOR "Pelmora developers")
set(CPACK_PACKAGE_CONTACT "${PELMORA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop media player for files, folders, streams and playlists")
set(CPACK_PACKAGE_DESCRIPTION [=[Pelmora plays video and audio files, folders, network streams and capture
devices (cameras, microphones, the desktop) with FFmpeg's decoders.

It keeps a playlist and a media library, resumes a media where it was
stopped, shows subtitles from files or from online services, records what
is played, takes snapshots and shows previews on the seek bar. It takes
part in the desktop: media keys and sound menus control it and the launcher
shows its progress.]=])
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://pelmora.example/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
# The shared libraries the program links come from dpkg-shlibdeps; what it loads at run time
# without linking it (Qt's X11 platform plugin, FFmpeg's capture inputs and filters) is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
string(REGEX MATCH "^[0-9]+" avdevice_major "${FFMPEG_libavdevice_VERSION}")
string(REGEX MATCH "^[0-9]+" avfilter_major "${FFMPEG_libavfilter_VERSION}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libavdevice${avdevice_major}, libavfilter${avfilter_major}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "dbus-user-session, fonts-liberation2, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "ffmpeg")
include(CPack)
