# CPack: `cpack --config CPackSourceConfig.cmake` in the build makes the source tarball of
# the tree (tools/check-package builds the Debian packages from it), `cpack` a tarball of
# the install. The Debian packages come from debian/ (dpkg-buildpackage), not from CPack.
set(CPACK_PACKAGE_NAME joinbase)
set(CPACK_PACKAGE_VENDOR "The JOINBASE authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "merges a KVARNIX company directory (dBASE III) with the one of a release")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR TGZ)

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME joinbase-${PROJECT_VERSION})
# What a checkout holds beside the sources: git's files, builds and scratch runs at its top,
# what a Debian build leaves in it, editors' leftovers.
string(REGEX REPLACE "[][.*+?^$(){}|\\]" "\\\\\\0" top "${PROJECT_SOURCE_DIR}")
set(CPACK_SOURCE_IGNORE_FILES "/\\.git$" "/\\.git/" "^${top}/(build[^/]*|scratch|obj-[^/]*)/"
  "^${top}/debian/(\\.debhelper|tmp|joinbase|libjoinbase-screen1|libjoinbase-screen-dev)/"
  "^${top}/debian/(files|debhelper-build-stamp|[^/]*\\.substvars|[^/]*\\.debhelper\\.log)$"
  "\\.swp$")
# The values reach cpack as written here.
set(CPACK_VERBATIM_VARIABLES ON)

include(CPack)
