# The completions of quillmark for bash, zsh and fish. Each gets the one program that
# reads names out of quillmark.toml (packaging/completions/manifest_names.awk) written
# into it, so that an installed completion needs no file beside it.
set(completions_source_dir "${PROJECT_SOURCE_DIR}/packaging/completions")
set(completions_dir "${PROJECT_BINARY_DIR}/completions")

set(manifest_names_file "${completions_source_dir}/manifest_names.awk")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${manifest_names_file}")
file(READ "${manifest_names_file}" MANIFEST_NAMES_AWK)
# The completions quote the program in single quotes, which fish also ends at a doubled
# backslash.
string(FIND "${MANIFEST_NAMES_AWK}" "'" single_quote)
string(FIND "${MANIFEST_NAMES_AWK}" "\\\\" doubled_backslash)
if(NOT single_quote EQUAL -1 OR NOT doubled_backslash EQUAL -1)
  message(FATAL_ERROR "${manifest_names_file}: write a single quote as \\047 and use no "
                      "doubled backslash; the completions hold the program in single quotes")
endif()

foreach(completion quillmark.bash _quillmark quillmark.fish)
  configure_file("${completions_source_dir}/${completion}.in" "${completions_dir}/${completion}"
                 @ONLY)
endforeach()
