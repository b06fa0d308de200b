# cmake --install: the magazine for a desktop. The binary, its tune (the
# magazine plays tormiel.mo4 of the current folder: the menu entry starts it
# in the tune's folder), the issue as text beside it, the manual page, the
# menu entry and its icon, and the READMEs.
include(GNUInstallDirs)
set(DM_TUNE_DIR ${CMAKE_INSTALL_FULL_DATADIR}/diskmag)
set(DM_BIN_DIR ${CMAKE_INSTALL_FULL_BINDIR})
set(DM_DOC_DIR ${CMAKE_INSTALL_FULL_DOCDIR})
set(DM_VERSION ${PROJECT_VERSION})
set(dm_install_sources ${PROJECT_SOURCE_DIR}/platform/host/install)
configure_file(${dm_install_sources}/diskmag.6 ${CMAKE_BINARY_DIR}/install/diskmag.6 @ONLY)
configure_file(${dm_install_sources}/diskmag.desktop.in
  ${CMAKE_BINARY_DIR}/install/diskmag.desktop @ONLY)

install(TARGETS diskmag RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${DM_MUSIC_MODULE} ${DM_ISSUE_TEXT}
  DESTINATION ${CMAKE_INSTALL_DATADIR}/diskmag)
install(FILES ${CMAKE_BINARY_DIR}/install/diskmag.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES README.md CONTRIBUTING.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  install(FILES ${CMAKE_BINARY_DIR}/install/diskmag.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${dm_install_sources}/diskmag.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
