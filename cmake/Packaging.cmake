# The Debian package of the Linux edition: `cpack -G DEB` in a build of preset "linux" writes
# keymapper_<version>-1_<arch>.deb with both programs and whatever the install rules put in
# (their .desktop files and icons), installable with `apt install ./keymapper_….deb`.
#
# Depends: the shared libraries the programs link, as dpkg-shlibdeps reads them from the
# programs, a font that has the Chinese glyphs of every window, and xdg-utils, which opens the
# maker's site (at every exit) and the help window's links in the system browser. The manual
# pages, the player's guide and the copyright come from the install rules
# (cmake/LinuxInstall.cmake).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME keymapper)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Morvane")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "key mapper for the browser game Zenkaro")
set(CPACK_PACKAGE_DESCRIPTION
    "keymapper and keymapper-classic show the game page of Zenkaro in a window of their own and\n"
    "remap the keyboard: while remap mode is on (F10, off with F12), the keys the player chose\n"
    "(F8) send the keys, chords and timed key sequences the game expects. keymapper adds key\n"
    "enhancement (F7): five trigger keys that each play ten keys with a wait after each.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Morvane <zenkaro@morvane.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-zenhei | fonts-noto-cjk, xdg-utils")

include(CPack)
