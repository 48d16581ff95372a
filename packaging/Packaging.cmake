# Installing the game: `cmake --install` lays it out under a prefix (the
# executables, the desktop menu's entries, icons, AppStream metadata, manual
# pages), and CPack makes a Debian package of the same files.
include(GNUInstallDirs)
set(GRAPPLER_APP_ID example.fernwick.Tumblefolk)  # the desktop's and AppStream's name of the game
set(GRAPPLER_RELEASE_DATE 2026-12-14)              # the day PROJECT_VERSION was released
set(PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
find_program(GZIP gzip REQUIRED)

install(TARGETS grappler-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(MANUAL_PAGES grappler-sim)
if(GRAPPLER_GUI)
  install(TARGETS grappler grappler-editor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  list(APPEND MANUAL_PAGES grappler grappler-editor)
  install(FILES ${PACKAGING_DIR}/${GRAPPLER_APP_ID}.desktop ${PACKAGING_DIR}/${GRAPPLER_APP_ID}.Editor.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  configure_file(${PACKAGING_DIR}/${GRAPPLER_APP_ID}.metainfo.xml.in
                 ${CMAKE_BINARY_DIR}/packaging/${GRAPPLER_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/${GRAPPLER_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # The icon, painted by the texture generator; cairo writes the PNG files.
  pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
  add_executable(make_icons ${CMAKE_SOURCE_DIR}/tools/make_icons/make_icons.cpp)
  target_link_libraries(make_icons PRIVATE grappler_core PkgConfig::CAIRO)
  set(ICON_SIZES 48 128 256)
  set(ICON_FILES "")
  foreach(size ${ICON_SIZES})
    list(APPEND ICON_FILES ${CMAKE_BINARY_DIR}/icons/${size}x${size}/${GRAPPLER_APP_ID}.png)
  endforeach()
  add_custom_command(OUTPUT ${ICON_FILES}
                     COMMAND make_icons ${CMAKE_BINARY_DIR}/icons ${GRAPPLER_APP_ID} ${ICON_SIZES}
                     DEPENDS make_icons
                     COMMENT "Painting the icons" VERBATIM)
  add_custom_target(icons ALL DEPENDS ${ICON_FILES})
  foreach(size ${ICON_SIZES})
    install(FILES ${CMAKE_BINARY_DIR}/icons/${size}x${size}/${GRAPPLER_APP_ID}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()

# Manual pages, with the version put in, compressed as Debian keeps them.
set(MANUAL_FILES "")
foreach(page ${MANUAL_PAGES})
  set(VERSION ${PROJECT_VERSION})
  configure_file(${PACKAGING_DIR}/man/${page}.6 ${CMAKE_BINARY_DIR}/man/${page}.6 @ONLY)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.6.gz
                     COMMAND ${GZIP} -9nkf ${CMAKE_BINARY_DIR}/man/${page}.6
                     DEPENDS ${CMAKE_BINARY_DIR}/man/${page}.6 VERBATIM)
  list(APPEND MANUAL_FILES ${CMAKE_BINARY_DIR}/man/${page}.6.gz)
endforeach()
add_custom_target(manual_pages ALL DEPENDS ${MANUAL_FILES})
install(FILES ${MANUAL_FILES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# Debian's changelog (which the package carries beside the copyright file,
# debian_layout.cmake) begins with the version being built.
file(STRINGS ${PACKAGING_DIR}/changelog CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT CHANGELOG_TOP MATCHES "^tumblefolk \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog does not begin with version ${PROJECT_VERSION}")
endif()

# `cpack -G DEB` in the build folder: tumblefolk_VERSION_ARCH.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tumblefolk)
set(CPACK_PACKAGE_VENDOR Fernwick)
set(CPACK_PACKAGE_CONTACT "Fernwick <tumblefolk@fernwick.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "physics wrestling game")
set(CPACK_PACKAGE_DESCRIPTION
    "Up to four wrestlers, each fifteen rigid boxes on fourteen motorised joints,
shove each other around a small arena. Whoever touches the ground with
anything but feet and shins loses; the last one standing wins. Everything
solid is simulated by the game's own rigid-body physics, and some of it
breaks.

Two players on one keyboard, gamepads, online play for up to four machines,
replays, and arenas of your own with a level editor.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://${GRAPPLER_WEB_ADDRESS})
# The libraries the executables link come from dpkg-shlibdeps; the fonts the
# texts ask for by name and ffmpeg (for the runner's videos) are added here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS ffmpeg)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PRE_BUILD_SCRIPTS ${PACKAGING_DIR}/debian_layout.cmake)
set(CPACK_GRAPPLER_PACKAGING_DIR ${PACKAGING_DIR})  # for that script
include(CPack)
