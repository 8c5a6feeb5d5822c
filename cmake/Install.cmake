# The installed program (`cmake --install`) and its Debian package (CPack;
# scripts/package):
#   bin/datacard, bin/virtualcard
#   share/datacard/             the shipped, read-only files (language, pictures,
#                               sounds, help, scenarios, the udev rule)
#   share/datacard/factory/     the first copies of the user's files, which the
#                               program copies into ~/.config/datacard
#   share/applications, share/metainfo, share/icons/hicolor, share/doc/datacard
# An installed program finds share/datacard from its own folder
# (src/platform/DataPaths.cpp), so the tree may be moved as a whole.

set(DATACARD_APP_ID io.github.datacardcompanion.Datacard)
set(DATACARD_INSTALL_SHARE ${CMAKE_INSTALL_DATADIR}/datacard)

install(TARGETS datacard virtualcard RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/ DESTINATION ${DATACARD_INSTALL_SHARE}
  PATTERN card.ini EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/resources/card.ini ${DATACARD_FACTORY_DIR}/config.ran
              ${DATACARD_FACTORY_DIR}/defaultcfg.ran
  DESTINATION ${DATACARD_INSTALL_SHARE}/factory)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${DATACARD_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${DATACARD_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/packaging/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME datacard)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop companion for USB UMTS/GPRS data cards")
set(CPACK_PACKAGE_DESCRIPTION
  "Brings a USB UMTS/GPRS data card up and watches it, connects to the Internet through pppd, sends and
receives short messages, keeps a phonebook, makes calls and changes the card's network and SIM
settings. It drives the modem over AT commands and ships a virtual card, so it runs without one.")
set(CPACK_PACKAGE_CONTACT "Datacard Companion developers <developers@datacardcompanion.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
# The libraries' packages come from the executables (dpkg-shlibdeps); pppd
# dials a real card, and without it the virtual card still works.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ppp")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xdg-utils")
include(CPack)
