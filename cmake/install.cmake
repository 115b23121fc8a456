# What `cmake --install` lays out under the prefix, and the Debian package cpack makes of it.
# Every path is relative to the prefix, so the tree works wherever it is installed or moved:
# the runtime finds its bundled games from its own place (GSX_GAMES_FROM_BIN).
include(GNUInstallDirs)

set(GSX_APP_ID io.gsx.gsx)
# Who the Debian package names as its maintainer (a real address for a published package).
set(GSX_PACKAGE_CONTACT "gsx maintainers <gsx@localhost>" CACHE STRING "The Debian package's maintainer")
set(GSX_GAMES_DIR ${CMAKE_INSTALL_DATADIR}/gsx/games)
file(RELATIVE_PATH GSX_GAMES_FROM_BIN /${CMAKE_INSTALL_BINDIR} /${GSX_GAMES_DIR})
# The helpers a program runs itself (gsxc's movie check), off the PATH.
set(GSX_HELPERS_DIR ${CMAKE_INSTALL_LIBEXECDIR}/gsx)
file(RELATIVE_PATH GSX_HELPERS_FROM_BIN /${CMAKE_INSTALL_BINDIR} /${GSX_HELPERS_DIR})
# The build folder's twin of the installed games folder, beside build/gsx: one link a game.
set(GSX_BUILD_GAMES_DIR ${PROJECT_BINARY_DIR}/${GSX_GAMES_DIR})

# gsx_install_game(NAME FOLDER TARGET): the game folder that TARGET builds is installed as
# share/gsx/games/NAME, without what a player's runs left in it (saves, the global save, the
# scripts the runtime compiled), and linked into the build folder's games folder.
function(gsx_install_game name folder target)
  install(DIRECTORY ${folder}/ DESTINATION ${GSX_GAMES_DIR}/${name}
          PATTERN Save EXCLUDE PATTERN ZN4P_gbl.dat EXCLUDE PATTERN ScrBin EXCLUDE
          PATTERN "*.gkx.stamp" EXCLUDE)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${GSX_BUILD_GAMES_DIR}
    COMMAND ${CMAKE_COMMAND} -E create_symlink ${folder} ${GSX_BUILD_GAMES_DIR}/${name})
  set_property(GLOBAL APPEND PROPERTY GSX_BUNDLED_GAMES ${name})
endfunction()

function(gsx_install_programs)
  install(TARGETS gsx gsxc gsxpack RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(TARGETS gsxc-movie RUNTIME DESTINATION ${GSX_HELPERS_DIR})
  # The manual pages, compressed as Debian's policy has them (man reads them so everywhere).
  set(pages)
  foreach(page gsx.6 gsxc.1 gsxpack.1)
    string(REGEX REPLACE ".*\\." "" section ${page})
    configure_file(${PROJECT_SOURCE_DIR}/docs/man/${page} ${PROJECT_BINARY_DIR}/man/${page} @ONLY)
    add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/man/${page}.gz
      COMMAND gzip -9 -n -f -k ${PROJECT_BINARY_DIR}/man/${page}
      DEPENDS ${PROJECT_BINARY_DIR}/man/${page})
    list(APPEND pages ${PROJECT_BINARY_DIR}/man/${page}.gz)
    install(FILES ${PROJECT_BINARY_DIR}/man/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  endforeach()
  add_custom_target(manpages ALL DEPENDS ${pages})
  # The changelog a Debian package carries (native: changelog.gz in the package's doc folder).
  configure_file(${PROJECT_SOURCE_DIR}/data/changelog.in ${PROJECT_BINARY_DIR}/data/changelog @ONLY)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/data/changelog.gz
    COMMAND gzip -9 -n -f -k ${PROJECT_BINARY_DIR}/data/changelog
    DEPENDS ${PROJECT_BINARY_DIR}/data/changelog)
  add_custom_target(changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/data/changelog.gz)
  # The documents the manual pages send the reader to, beside the copyright and the changelog.
  install(FILES ${PROJECT_BINARY_DIR}/data/changelog.gz ${PROJECT_SOURCE_DIR}/data/copyright
          ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/first-game.md
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/data/${GSX_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  configure_file(${PROJECT_SOURCE_DIR}/data/${GSX_APP_ID}.metainfo.xml.in
                 ${PROJECT_BINARY_DIR}/data/${GSX_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/data/${GSX_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # The icon, drawn at each size by its script.
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(sizes 16 22 24 32 48 64 128 256)
  set(icons)
  foreach(s ${sizes})
    list(APPEND icons ${PROJECT_BINARY_DIR}/icons/${s}.png)
  endforeach()
  add_custom_command(OUTPUT ${icons}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/data/icon.py ${PROJECT_BINARY_DIR}/icons ${sizes}
    DEPENDS ${PROJECT_SOURCE_DIR}/data/icon.py ${PROJECT_SOURCE_DIR}/demo/tour/media/map_pictures.py
    COMMENT "Drawing the icon")
  add_custom_target(icons ALL DEPENDS ${icons})
  foreach(s ${sizes})
    install(FILES ${PROJECT_BINARY_DIR}/icons/${s}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${s}x${s}/apps
            RENAME ${GSX_APP_ID}.png)
  endforeach()
endfunction()

# The Debian package: the dependencies are the packages of the shared libraries the programs
# link, as dpkg-shlibdeps finds them, and FFmpeg's, which the runtime opens at the first movie
# (dpkg-shlibdeps cannot see those): one package per library, named by its soname's major.
function(gsx_package)
  set(ffmpeg_depends "")
  foreach(lib avutil swresample swscale avcodec avformat)
    string(REGEX MATCH "^[0-9]+" major "${FFMPEG_lib${lib}_VERSION}")
    if(NOT major)
      message(FATAL_ERROR "no version for FFmpeg's lib${lib}")
    endif()
    list(APPEND ffmpeg_depends "lib${lib}${major}")
  endforeach()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME gsx)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_VENDOR "gsx")
  set(CPACK_PACKAGE_CONTACT "${GSX_PACKAGE_CONTACT}")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "runtime for script-driven visual-novel and adventure games")
  set(CPACK_PACKAGE_DESCRIPTION
      "gsx plays games made for its script engine (compiled scripts, pictures, sounds,\nvoices, music and movies, in archives or loose folders) in an 800x600 window.\nIt comes with the compiler of the script language (gsxc), the archive tool\n(gsxpack) and two bundled games: the story “Lanterns on the River” and\n“A Tour of gsx”, which shows the engine's features. Without a game it opens\na launcher.")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Not "games": Debian keeps that section's programs in /usr/games, these are in /usr/bin.
  set(CPACK_DEBIAN_PACKAGE_SECTION misc)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The bundled games' text is drawn with a fixed-pitch Japanese Gothic face: without one they
  # show no text at all (the runtime's own screens take any face there is).
  list(PREPEND ffmpeg_depends fonts-ipafont-gothic)
  list(JOIN ffmpeg_depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-mincho")
  set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
  include(CPack)
endfunction()
