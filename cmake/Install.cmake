# Install rules and the Debian package. Everything the programs read at run
# time sits under share/kelvra, found relative to the executable, so a
# relocated prefix works; nothing is written under the prefix at run time.
include(GNUInstallDirs)

set(KELVRA_APP_ID "org.kelvra.Kelvra")

install(TARGETS kelvra-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${KELVRA_SOURCE_DIR}/help DESTINATION ${CMAKE_INSTALL_DATADIR}/kelvra)

if(KELVRA_WITH_UI)
  install(TARGETS kelvra RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${KELVRA_SOURCE_DIR}/data/${KELVRA_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${KELVRA_SOURCE_DIR}/data/${KELVRA_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(DIRECTORY ${KELVRA_SOURCE_DIR}/data/icons DESTINATION ${CMAKE_INSTALL_DATADIR})
endif()

# The manual page is made from kelvra-cli --help by the built program itself.
if(NOT KELVRA_FUZZ AND NOT CMAKE_CROSSCOMPILING)
  set(KELVRA_MAN_PAGE ${CMAKE_BINARY_DIR}/man/kelvra-cli.1)
  add_custom_command(
    OUTPUT ${KELVRA_MAN_PAGE}
    COMMAND ${CMAKE_COMMAND} -DCLI=$<TARGET_FILE:kelvra-cli> -DOUT=${KELVRA_MAN_PAGE}
            -DVERSION=${PROJECT_VERSION} -P ${KELVRA_SOURCE_DIR}/cmake/ManPage.cmake
    DEPENDS kelvra-cli ${KELVRA_SOURCE_DIR}/cmake/ManPage.cmake
    COMMENT "Writing the manual page of kelvra-cli")
  add_custom_target(kelvra-cli-man ALL DEPENDS ${KELVRA_MAN_PAGE})
  install(FILES ${KELVRA_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# make package: a .deb whose dependencies dpkg-shlibdeps reads off the
# shared libraries the programs link.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "kelvra")
set(CPACK_PACKAGE_VENDOR "Quintara")
set(CPACK_PACKAGE_CONTACT "Kelvra developers <dev@kelvra.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Picture viewer, browser and converter")
set(CPACK_PACKAGE_DESCRIPTION
    "A zoomable picture viewer with a bookmark list, a thumbnail explorer, one-step and manual
corrections, a recordable script language and kelvra-cli, which inspects, converts and
processes pictures without a window.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.kelvra.org/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its display plugins at run time, where dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, xdg-utils")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
include(CPack)
