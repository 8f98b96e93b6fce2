# Installing the game: `cmake --install` (make install) and the Debian package (make package).
# The program goes to bin/, the generated assets to share/rallora/ (read only: the installed game
# keeps the player's files in the XDG folders), and the desktop entry, icons, AppStream metadata
# and manual page where desktops and `man` look for them.

set(RALLORA_ICON_SIZES 16 24 32 48 64 128 256)
set(RALLORA_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/rallora)
set(RALLORA_MAINTAINER "Rallora maintainers <maintainers@rallora.example>")
set(RALLORA_DIST ${CMAKE_SOURCE_DIR}/dist)
set(RALLORA_DIST_BUILD ${CMAKE_BINARY_DIR}/dist)
# Folders readable by all whatever the umask of the one who installs.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS rallora rallora-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The assets as the generator writes them. What a run from the build folder leaves beside them
# (guidance caches, temporary files of a save) belongs to that run, not to the game.
install(DIRECTORY ${CMAKE_BINARY_DIR}/assets DESTINATION ${RALLORA_INSTALL_DATADIR}
  PATTERN .generated EXCLUDE
  PATTERN gradient.txt EXCLUDE
  PATTERN position.txt EXCLUDE
  PATTERN *.tmp* EXCLUDE)
install(FILES ${RALLORA_DIST}/org.rallora.rallora.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${RALLORA_DIST}/org.rallora.rallora.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${RALLORA_ICON_SIZES})
  install(FILES ${CMAKE_BINARY_DIR}/assets/icons/rallora_${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME rallora.png)
endforeach()

# The manual pages with the version filled in, and the package's changelog, compressed as
# Debian keeps them (-n: no time stamp, so the same sources give the same package).
foreach(page rallora rallora-server)
  configure_file(${RALLORA_DIST}/${page}.6.in ${RALLORA_DIST_BUILD}/${page}.6 @ONLY)
  add_custom_command(OUTPUT ${RALLORA_DIST_BUILD}/${page}.6.gz
    COMMAND gzip -9 -n -c ${RALLORA_DIST_BUILD}/${page}.6 > ${RALLORA_DIST_BUILD}/${page}.6.gz
    DEPENDS ${RALLORA_DIST_BUILD}/${page}.6)
endforeach()
add_custom_command(OUTPUT ${RALLORA_DIST_BUILD}/changelog.Debian.gz
  COMMAND gzip -9 -n -c ${RALLORA_DIST}/debian/changelog > ${RALLORA_DIST_BUILD}/changelog.Debian.gz
  DEPENDS ${RALLORA_DIST}/debian/changelog)
add_custom_target(dist-files ALL
  DEPENDS ${RALLORA_DIST_BUILD}/rallora.6.gz ${RALLORA_DIST_BUILD}/rallora-server.6.gz
  ${RALLORA_DIST_BUILD}/changelog.Debian.gz)
install(FILES ${RALLORA_DIST_BUILD}/rallora.6.gz ${RALLORA_DIST_BUILD}/rallora-server.6.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The dedicated server's systemd unit (not enabled: whoever wants the service starts it). It
# names the program and the data folder where this install puts them, so it is written at
# install time, when the prefix is known; the package names the program in games/ (see
# debianlayout.cmake.in).
set(RALLORA_SERVER_UNIT ${RALLORA_DIST}/rallora-server.service.in)
install(CODE "
  set(RALLORA_SERVER_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/rallora-server\")
  set(RALLORA_SERVER_DATA \"\${CMAKE_INSTALL_PREFIX}/${RALLORA_INSTALL_DATADIR}\")
  configure_file(${RALLORA_SERVER_UNIT} ${RALLORA_DIST_BUILD}/unit/rallora-server.service @ONLY)
  file(INSTALL ${RALLORA_DIST_BUILD}/unit/rallora-server.service
    DESTINATION \"\${CMAKE_INSTALL_PREFIX}/lib/systemd/system\"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
")
install(FILES ${RALLORA_DIST}/debian/copyright ${RALLORA_DIST_BUILD}/changelog.Debian.gz
  DESTINATION ${RALLORA_DOCDIR})

# The Debian package (cpack -G DEB in the build folder). Its dependencies are the libraries the
# program links, as dpkg-shlibdeps finds them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rallora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${RALLORA_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "kart racing against seven computer drivers")
set(CPACK_PACKAGE_DESCRIPTION "Rallora is a kart racing game for one or two players on one screen, or
friends online: you against the computer drivers on twenty circuits in four
cups, in a grand prix of a cup's five races, a versus race or a time trial
against ghosts, at 50, 100 or 150 cc. The course is drawn as a perspective
view under a two-layer sky, with a tilted minimap of the whole circuit below.
Keyboard and gamepads are supported, with every key and button rebindable.
The package also holds rallora-server, a dedicated server for online races.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Debian keeps the programs of games in /usr/games: the package moves the program there from
# bin/ (an install from source keeps it in bin/, in everyone's PATH). The program finds its data
# the same way from either folder, which the check below makes sure of.
file(RELATIVE_PATH RALLORA_DATA_FROM_GAMES ${CMAKE_INSTALL_PREFIX}/games
  ${CMAKE_INSTALL_FULL_DATADIR}/rallora)
if(NOT RALLORA_DATA_FROM_GAMES STREQUAL RALLORA_DATA_FROM_PROGRAM)
  message(FATAL_ERROR "The package's games/ must reach the data folder as ${CMAKE_INSTALL_BINDIR}/ does")
endif()
set(RALLORA_PACKAGE_BINDIR games)
configure_file(${CMAKE_SOURCE_DIR}/cmake/debianlayout.cmake.in
  ${RALLORA_DIST_BUILD}/debianlayout.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${RALLORA_DIST_BUILD}/debianlayout.cmake)
if(CMAKE_VERSION VERSION_LESS 3.19)
  message(WARNING "CMake ${CMAKE_VERSION} runs no scripts before packing: the package would keep "
    "the program in bin/ and lintian would refuse it (CMake 3.19 or later is needed)")
endif()
include(CPack)
