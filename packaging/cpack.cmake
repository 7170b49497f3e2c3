# CPack: `cpack -G DEB` in the build makes a .deb of everything installed, `cpack --config
# CPackSourceConfig.cmake` a source tarball of the tree (tools/check-package does both).
set(CPACK_PACKAGE_NAME joinbase)
set(CPACK_PACKAGE_VENDOR "The JOINBASE authors")
set(CPACK_PACKAGE_CONTACT "The JOINBASE authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "merges a KVARNIX company directory (dBASE III) with the one of a release")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "joinbase merges the user's company directory, a dBASE III table and index, with the\n"
  "one supplied with a release, in a 25 x 80 text screen, and keeps the user's pair as a\n"
  "backup. kvarscreen tries out the product's screen utility library (menus, colour\n"
  "chooser, selection list, entry form, help viewer ...), which comes with it for other\n"
  "programs (CMake package joinbase, pkg-config joinbase-screen).")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The libraries the programs link (ncursesw among them), as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the installed CMake package and the pkg-config file need to build a program.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libncurses-dev, pkg-config")

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME joinbase-${PROJECT_VERSION})
# What a checkout holds beside the sources: git's files, builds and scratch runs at its top,
# editors' leftovers.
string(REGEX REPLACE "[][.*+?^$(){}|\\]" "\\\\\\0" top "${PROJECT_SOURCE_DIR}")
set(CPACK_SOURCE_IGNORE_FILES "/\\.git$" "/\\.git/" "^${top}/(build[^/]*|scratch)/" "\\.swp$")
# The values reach cpack as written here.
set(CPACK_VERBATIM_VARIABLES ON)

include(CPack)
