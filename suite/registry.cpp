#include "suite/registry.h"

#include <algorithm>
#include <array>

#include "scenarios/comment_styles.h"
#include "scenarios/docstrings.h"
#include "scenarios/file_selection.h"
#include "scenarios/manifest_validation.h"
#include "scenarios/scope_filters.h"

namespace suite {

namespace {

using namespace scenarios;

// Kept in ascending byte order of the names, the order the cases are listed and started in.
constexpr std::array kCases = {
    harness::Case{"excluded_paths_are_not_scanned", excluded_paths_are_not_scanned},
    harness::Case{"group_filter_scopes_check_exit_and_findings",
                  group_filter_scopes_check_exit_and_findings},
    harness::Case{"group_referencing_undeclared_id_is_manifest_error",
                  group_referencing_undeclared_id_is_manifest_error},
    harness::Case{"ids_filter_unions_with_group_and_scopes_list",
                  ids_filter_unions_with_group_and_scopes_list},
    harness::Case{"mapped_extensions_are_scanned_via_their_family",
                  mapped_extensions_are_scanned_via_their_family},
    harness::Case{"markdown_mermaid_arrow_labels_do_not_emit_parse_error",
                  markdown_mermaid_arrow_labels_do_not_emit_parse_error},
    harness::Case{"python_docstring_tags_are_scanned", python_docstring_tags_are_scanned},
    harness::Case{"shell_and_powershell_tags_are_scanned", shell_and_powershell_tags_are_scanned},
    harness::Case{"tla_tags_are_scanned", tla_tags_are_scanned},
    harness::Case{"type_filter_scopes_check_to_selected_requirement_type",
                  type_filter_scopes_check_to_selected_requirement_type},
    harness::Case{"typescript_tags_under_later_scan_roots_are_scanned",
                  typescript_tags_under_later_scan_roots_are_scanned},
    harness::Case{"unknown_extension_family_is_manifest_error",
                  unknown_extension_family_is_manifest_error},
    harness::Case{"unknown_group_or_id_is_operational_error",
                  unknown_group_or_id_is_operational_error},
};

static_assert(std::ranges::is_sorted(kCases, {}, &harness::Case::name),
              "the registry is kept in name order");

}  // namespace

std::span<const harness::Case> registry() {
  return kCases;
}

}  // namespace suite
