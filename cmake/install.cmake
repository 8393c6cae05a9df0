# What `cmake --install` puts where, in two components: `quillmark` (the tool, its manual
# page, its completions for bash, zsh and fish) and `suite` (the regression suite and its
# manual page). cmake/packaging.cmake makes a Debian package of each.
include(GNUInstallDirs)
include(cmake/manual_pages.cmake)
include(cmake/completions.cmake)

install(TARGETS quillmark RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT quillmark)
install(FILES "${manual_pages_dir}/quillmark.1.gz"
        DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT quillmark)
install(FILES "${completions_dir}/quillmark.bash" RENAME quillmark
        DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions" COMPONENT quillmark)
install(FILES "${completions_dir}/_quillmark"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions" COMPONENT quillmark)
install(FILES "${completions_dir}/quillmark.fish"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d" COMPONENT quillmark)

install(TARGETS issues RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT suite)
install(FILES "${manual_pages_dir}/issues.1.gz"
        DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT suite)
