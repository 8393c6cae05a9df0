# The files Debian wants in every package beside the program: its copyright and changelog
# in /usr/share/doc/PACKAGE, and, for the static link, the lintian override that says it
# is meant.

# The date of the changelog's one entry; SOURCE_DATE_EPOCH fixes it for a reproducible
# build.
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)

# Installs the documents of Debian package `package`, which holds `program`, into the
# install component `component`.
function(issues_add_debian_package_docs component package program)
  set(docs_dir "${PROJECT_BINARY_DIR}/debian/${package}")
  configure_file("${PROJECT_SOURCE_DIR}/packaging/changelog.in" "${docs_dir}/changelog" @ONLY)
  add_custom_command(
    OUTPUT "${docs_dir}/changelog.gz"
    COMMAND gzip -9nkf "${docs_dir}/changelog"
    DEPENDS "${docs_dir}/changelog"
    VERBATIM)
  add_custom_target(${component}_changelog ALL DEPENDS "${docs_dir}/changelog.gz")
  install(FILES "${PROJECT_SOURCE_DIR}/packaging/copyright" "${docs_dir}/changelog.gz"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/${package}" COMPONENT ${component})

  if(ISSUES_STATIC_LINK)
    configure_file("${PROJECT_SOURCE_DIR}/packaging/statically-linked.lintian-overrides.in"
                   "${docs_dir}/lintian-overrides" @ONLY)
    install(FILES "${docs_dir}/lintian-overrides" RENAME ${package}
            DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides" COMPONENT ${component})
  endif()
endfunction()
