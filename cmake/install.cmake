# What `make install` (cmake --install) lays out under the prefix, and the
# Debian package made from the same layout (`make deb`, CPack).
#
#   bin/quorbel, bin/quorbel-trigger
#   share/quorbel/qrbskin/GlassLite320/...   the skin, read only
#   share/quorbel/qrbskin/data/rc.def        the ride scene's track
#   share/applications/quorbel.desktop
#   share/metainfo/org.quorbel.Quorbel.metainfo.xml
#   share/icons/hicolor/<size>/apps/quorbel.png, scalable/apps/quorbel.svg
#   share/man/man1/quorbel.1.gz, quorbel-trigger.1.gz
#   share/doc/quorbel/copyright, changelog.gz, README.md
#   lib/systemd/user/quorbel.service         disabled until the user enables it
#
# What the player writes goes to the user's XDG folders (platform/file_places.*).

set(QUORBEL_DIST ${CMAKE_SOURCE_DIR}/dist)
set(QUORBEL_SHARE ${CMAKE_INSTALL_DATADIR}/quorbel)

install(TARGETS quorbel quorbel-trigger RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Only the skin and the track: the settings, library and snapshots a
# development run leaves in qrbskin/data/ stay out.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/qrbskin/GlassLite320 DESTINATION ${QUORBEL_SHARE}/qrbskin
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES ${CMAKE_SOURCE_DIR}/qrbskin/data/rc.def DESTINATION ${QUORBEL_SHARE}/qrbskin/data)

install(FILES ${QUORBEL_DIST}/quorbel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QUORBEL_DIST}/org.quorbel.Quorbel.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${QUORBEL_DIST}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# Man pages and the changelog are compressed as Debian wants them; -n keeps
# the name and time out of the archive, so builds are reproducible.
find_program(QUORBEL_GZIP gzip REQUIRED)
set(QUORBEL_GZ_DIR ${CMAKE_BINARY_DIR}/dist)
set(QUORBEL_GZ_FILES)
foreach(source quorbel.1 quorbel-trigger.1 changelog)
  set(out ${QUORBEL_GZ_DIR}/${source}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUORBEL_GZ_DIR}
    COMMAND ${QUORBEL_GZIP} -9nc ${QUORBEL_DIST}/${source} > ${out}
    DEPENDS ${QUORBEL_DIST}/${source} VERBATIM)
  list(APPEND QUORBEL_GZ_FILES ${out})
endforeach()
add_custom_target(quorbel-dist-files ALL DEPENDS ${QUORBEL_GZ_FILES})
install(FILES ${QUORBEL_GZ_DIR}/quorbel.1.gz ${QUORBEL_GZ_DIR}/quorbel-trigger.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${QUORBEL_DIST}/copyright ${QUORBEL_GZ_DIR}/changelog.gz ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The user unit names the installed program, so it is made at install time,
# for the prefix installed to (cmake --install --prefix, CPack's /usr).
install(CODE "
  set(QUORBEL_BIN \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  configure_file(\"${QUORBEL_DIST}/quorbel.service.in\" \"${QUORBEL_GZ_DIR}/quorbel.service\" @ONLY)")
install(FILES ${QUORBEL_GZ_DIR}/quorbel.service DESTINATION lib/systemd/user)

# The Debian package: the same files under /usr, its library dependencies
# worked out from the binaries by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorbel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "The Quorbel developers <maintainers@quorbel.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "media player for a small 320 x 240 panel")
set(CPACK_PACKAGE_DESCRIPTION
    "Quorbel is a media player whose whole user interface lives on a small
320 x 240 colour panel: touch, soft keys, global hotkeys and a typed console
drive it, and libvlc plays video, audio visualisations and streams into the
panel's frame. Without a panel it shows the panel in a small desktop window.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the binaries do not link but open at run time: libvlc's plugins, the
# fonts of the panel's text, and Mesa for the 3D scenes.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "vlc-plugin-base, fonts-dejavu-core, fonts-dejavu-extra")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "vlc-plugin-visualization, fonts-wqy-microhei, libgl1-mesa-dri, libglx-mesa0, libegl-mesa0")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xvfb, playerctl")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
include(CPack)
