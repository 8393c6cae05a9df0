# `cpack` (and the `package` target) makes a Debian package of each install component:
# quillmark_VERSION_ARCH.deb and quillmark-issues_VERSION_ARCH.deb. Their dependencies
# come from the binaries themselves (dpkg-shlibdeps): none for the static link of the
# default build, the sanitizer runtimes and libc for the dynamic one.
set(QUILLMARK_PACKAGE_MAINTAINER "quillmark developers <quillmark@example.org>" CACHE STRING
    "The Maintainer of the Debian packages: name <address>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmark)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${QUILLMARK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Whatever the umask of the build: Debian wants its directories 0755.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_COMPONENTS_ALL quillmark suite)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

include(cmake/debian_package_docs.cmake)
issues_add_debian_package_docs(quillmark quillmark quillmark)
issues_add_debian_package_docs(suite quillmark-issues issues)

set(CPACK_DEBIAN_QUILLMARK_PACKAGE_NAME quillmark)
set(CPACK_DEBIAN_QUILLMARK_DESCRIPTION
    "trace requirements to tags in a project's docs, code and tests
quillmark reads the requirements a project declares in quillmark.toml and
finds their evidence: tags such as [impl->REQ-A-001] in the comments of its
documentation, source, scripts and tests. It reports what each requirement
lacks, as text or JSON, and exits non-zero when anything is missing, so that
CI can hold a project to its requirements.")

set(CPACK_DEBIAN_SUITE_PACKAGE_NAME quillmark-issues)
# The suite runs the quillmark it was configured with (QUILLMARK_TOOL_PATH), or any
# other build named in that variable at run time.
set(CPACK_DEBIAN_SUITE_PACKAGE_RECOMMENDS quillmark)
set(CPACK_DEBIAN_SUITE_DESCRIPTION
    "regression suite of quillmark
issues checks a build of quillmark against what it must do: each case builds
a scratch project, runs quillmark in it and checks its exit status, its JSON
report or its error text. It takes the options of a libtest runner, so it
can select, list and run cases in parallel and report them as JUnit XML.")

include(CPack)
