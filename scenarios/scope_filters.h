#pragma once

#include <filesystem>

#include "harness/case.h"
#include "harness/source_location.h"

// How the type, group and id filters narrow a run, and how a scope the manifest
// does not declare is refused.
namespace scenarios {

// The group project: three requirements that each need impl evidence; REQ-A-001
// and REQ-B-001 have it and form the group "phase-1", REQ-C-001 has none.
// A failure to write it points at the case's call, `where`.
void write_group_fixture(const std::filesystem::path& workspace,
                         harness::SourceLocation where = harness::SourceLocation::current());

extern const harness::Case type_filter_scopes_check_to_selected_requirement_type_case;
extern const harness::Case group_filter_scopes_check_exit_and_findings_case;
extern const harness::Case ids_filter_unions_with_group_and_scopes_list_case;
extern const harness::Case unknown_group_or_id_is_operational_error_case;

}  // namespace scenarios
