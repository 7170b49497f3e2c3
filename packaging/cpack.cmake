# CPack: `cpack --config CPackSourceConfig.cmake` in the build makes the source tarball of
# the tree, `cpack` a tarball of the install. The Debian packages come from debian/
# (dpkg-buildpackage), not from CPack; the source tarball leaves debian/ out, as the
# upstream tarball (orig.tar.gz) that a Debian source package lays it beside.
set(CPACK_PACKAGE_NAME joinbase)
set(CPACK_PACKAGE_VENDOR "The JOINBASE authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "merges a KVARNIX company directory (dBASE III) with the one of a release")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR TGZ)

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME joinbase-${PROJECT_VERSION})
# What a checkout holds beside the sources: git's files, builds and scratch runs at its top
# (a Debian build's among them), the Debian packaging, editors' leftovers.
string(REGEX REPLACE "[][.*+?^$(){}|\\]" "\\\\\\0" top "${PROJECT_SOURCE_DIR}")
set(CPACK_SOURCE_IGNORE_FILES "/\\.git$" "/\\.git/" "^${top}/(build[^/]*|scratch|obj-[^/]*|debian)/"
  "\\.swp$")
# The values reach cpack as written here.
set(CPACK_VERBATIM_VARIABLES ON)

include(CPack)
