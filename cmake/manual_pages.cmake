# The manual pages of quillmark and of the suite, written at build time by help2man from
# their --help, with what --help leaves out (packaging/man/NAME.h2m), and gzipped as
# Debian installs manual pages.
find_program(HELP2MAN help2man)
if(NOT HELP2MAN)
  message(FATAL_ERROR "help2man not found; it writes the manual pages: run "
                      "scripts/install-deps.sh, or apt-get install help2man")
endif()

set(manual_pages_dir "${PROJECT_BINARY_DIR}/man")

# Writes ${manual_pages_dir}/TARGET.1.gz. The version is handed over rather than asked for
# with --version, which the suite refuses: its command line is the fixed one of its runner.
function(issues_add_manual_page target)
  set(include_file "${PROJECT_SOURCE_DIR}/packaging/man/${target}.h2m")
  set(page "${manual_pages_dir}/${target}.1")
  add_custom_command(
    OUTPUT "${page}.gz"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${manual_pages_dir}"
    COMMAND "${HELP2MAN}" --no-info --no-discard-stderr "--version-string=${PROJECT_VERSION}"
            "--include=${include_file}" "--output=${page}" "$<TARGET_FILE:${target}>"
    COMMAND gzip -9nf "${page}"
    DEPENDS ${target} "${include_file}"
    COMMENT "Writing the manual page of ${target}"
    VERBATIM)
  add_custom_target(${target}_manual_page ALL DEPENDS "${page}.gz")
endfunction()

issues_add_manual_page(quillmark)
issues_add_manual_page(issues)
