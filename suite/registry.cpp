#include "suite/registry.h"

#include <array>

#include "scenarios/comment_styles.h"
#include "scenarios/docstrings.h"
#include "scenarios/file_selection.h"
#include "scenarios/manifest_validation.h"
#include "scenarios/scope_filters.h"

namespace suite {

std::span<const harness::Case> registry() {
  using namespace scenarios;
  // In ascending byte order of the names, the order the cases are listed and started
  // in. Each entry carries the position of its case's name, where HARNESS_CASE
  // defines it.
  static const std::array kCases = {
      excluded_paths_are_not_scanned_case,
      group_filter_scopes_check_exit_and_findings_case,
      group_referencing_undeclared_id_is_manifest_error_case,
      ids_filter_unions_with_group_and_scopes_list_case,
      mapped_extensions_are_scanned_via_their_family_case,
      markdown_mermaid_arrow_labels_do_not_emit_parse_error_case,
      python_docstring_tags_are_scanned_case,
      shell_and_powershell_tags_are_scanned_case,
      tla_tags_are_scanned_case,
      type_filter_scopes_check_to_selected_requirement_type_case,
      typescript_tags_under_later_scan_roots_are_scanned_case,
      unknown_extension_family_is_manifest_error_case,
      unknown_group_or_id_is_operational_error_case,
  };
  return kCases;
}

}  // namespace suite
