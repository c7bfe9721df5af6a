# The Debian package: `cpack -G DEB` in the build folder writes
# velmora_<version>_amd64.deb from the install rules of the whole project.

include(GNUInstallDirs)
set(velmora_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/velmora)

# What Debian asks of every package besides the program: its copyright, its
# changelog (compressed, without a time stamp, so that builds are
# reproducible) and a manual page per program.
set(velmora_changelog ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${velmora_changelog}
  COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/resources/debian/changelog > ${velmora_changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/resources/debian/changelog)
add_custom_target(velmora_changelog ALL DEPENDS ${velmora_changelog})
install(FILES ${PROJECT_SOURCE_DIR}/resources/debian/copyright ${velmora_changelog}
  DESTINATION ${velmora_doc_dir})
if(VELMORA_BUILD_GUI)
  set(velmora_manual ${PROJECT_BINARY_DIR}/velmora.1.gz)
  add_custom_command(OUTPUT ${velmora_manual}
    COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/resources/velmora.1 > ${velmora_manual}
    DEPENDS ${PROJECT_SOURCE_DIR}/resources/velmora.1)
  add_custom_target(velmora_manual ALL DEPENDS ${velmora_manual})
  install(FILES ${velmora_manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR Hallwick)
set(CPACK_PACKAGE_CONTACT "Hallwick <info@hallwick.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "demonstrates and measures classic sorting algorithms")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A desktop program in English and German for fifteen classic sorting
algorithms on arrays of 32-bit unsigned integers: it benchmarks the chosen
algorithms on 1 to 2^30 elements, counting comparisons, exchanges and
scratch memory and timing each one, and animates one algorithm over 8 to
128 bars or points.

velmora-bench runs the same benchmark from a shell, without a display.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.hallwick.example)
# dpkg-shlibdeps finds the libraries the programs link; Qt's X11 platform
# plugin is loaded at run time, so it is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Qt's own German texts, the desktop's opener for the help and a CHM viewer.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xchm")
set(CPACK_STRIP_FILES ON)
# Installed under /usr, and with the prefix the install rules see, so that
# the desktop entry names /usr/bin/velmora and not the staging folder.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
include(CPack)
