/*
 * Runs `check` and `list` with type, group and id filters and compares the scoped report and exit
 * status with what the manifest and tags call for. Two fixtures serve the cases: a group project,
 * which write_group_fixture puts into an existing workspace, and a project with one requirement of
 * each type. Each has one requirement without impl evidence, so a `check` passes or fails by
 * whether its scope takes that one in. Runs within a case share a workspace, so only their
 * arguments differ.
 */
#include "scenarios/scope_filters.h"

#include <string>
#include <string_view>

#include <fmt/core.h>

#include "support/checks.h"
#include "support/process.h"
#include "support/text.h"
#include "support/workspace.h"

namespace scenarios {

namespace {

constexpr std::string_view kGroupManifest =
    "[scan]\n"
    "roots = [\"src\"]\n"
    "[[requirements]]\n"
    "id = \"REQ-A-001\"\n"
    "required_stages = [\"impl\"]\n"
    "[[requirements]]\n"
    "id = \"REQ-B-001\"\n"
    "required_stages = [\"impl\"]\n"
    "[[requirements]]\n"
    "id = \"REQ-C-001\"\n"
    "required_stages = [\"impl\"]\n"
    "[[groups]]\n"
    "name = \"phase-1\"\n"
    "requirements = [\"REQ-A-001\", \"REQ-B-001\"]\n";
static_assert(kGroupManifest.size() == 276);

constexpr std::string_view kGroupSource =
    "// [impl->REQ-A-001]\n"
    "pub fn a() {}\n"
    "\n"
    "// [impl->REQ-B-001]\n"
    "pub fn b() {}\n";
static_assert(kGroupSource.size() == 71);

// Each requirement picks a type declared under [types] by its name, which is also the value --type
// takes and the report repeats in `type`.
constexpr std::string_view kTypeManifest =
    "[scan]\n"
    "roots = [\"src\"]\n"
    "[types]\n"
    "FR = { description = \"Functional\" }\n"
    "NFR = { description = \"Non-functional\" }\n"
    "[[requirements]]\n"
    "id = \"REQ-FR-LOGIN\"\n"
    "type = \"FR\"\n"
    "required_stages = [\"impl\"]\n"
    "[[requirements]]\n"
    "id = \"REQ-NFR-LATENCY\"\n"
    "type = \"NFR\"\n"
    "required_stages = [\"impl\"]\n";
static_assert(kTypeManifest.size() == 264);

// REQ-FR-LOGIN has its impl evidence; REQ-NFR-LATENCY has none.
constexpr std::string_view kTypeSource =
    "// [impl->REQ-FR-LOGIN]\n"
    "pub fn login() {}\n";
static_assert(kTypeSource.size() == 42);

}  // namespace

// The source goes under src, the only root the manifest names; anywhere else its tags would lie
// outside the scan.
void write_group_fixture(const std::filesystem::path& workspace, harness::SourceLocation where) {
  support::write_file(workspace, "quillmark.toml", kGroupManifest, where);
  support::write_file(workspace, "src/done.rs", kGroupSource, where);
}

HARNESS_CASE(type_filter_scopes_check_to_selected_requirement_type) {
  const auto workspace = support::make_workspace();
  support::write_file(workspace, "quillmark.toml", kTypeManifest);
  support::write_file(workspace, "src/login.rs", kTypeSource);

  // REQ-NFR-LATENCY has a gap in this same project, so exit 0 shows that the filter leaves it out.
  const support::ToolOutput functional =
      support::run_tool(workspace, {"check", "--type", "FR", "--json"});
  support::check_exit_code_with_output(functional, 0, "FR scope should ignore NFR missing impl: ");
  const support::Json functional_report = support::parse_stdout_json(functional.stdout);
  support::check_length(functional_report, {"requirements"}, 1);
  support::check_text(functional_report, {"requirements", 0, "type"}, "FR");
  support::check_length(functional_report, {"findings"}, 0);

  const support::ToolOutput non_functional =
      support::run_tool(workspace, {"check", "--type", "NFR", "--json"});
  // Exit 1 here is a finished run with findings, so standard output still holds a report to parse.
  support::check_exit_code(non_functional, 1);
  const support::Json non_functional_report = support::parse_stdout_json(non_functional.stdout);
  support::check_length(non_functional_report, {"requirements"}, 1);
  support::check_text(non_functional_report, {"requirements", 0, "type"}, "NFR");
  support::check_text(non_functional_report, {"findings", 0, "code"}, "missing_stage");
  support::check_text(non_functional_report, {"findings", 0, "requirementId"}, "REQ-NFR-LATENCY");
}

HARNESS_CASE(group_filter_scopes_check_exit_and_findings) {
  const auto workspace = support::make_workspace();
  write_group_fixture(workspace);

  const support::ToolOutput grouped =
      support::run_tool(workspace, {"check", "--group", "phase-1", "--json"});
  support::check_exit_code_with_output(grouped, 0);
  const support::Json report = support::parse_stdout_json(grouped.stdout);
  support::check_length(report, {"findings"}, 0);
  support::check_length(report, {"requirements"}, 2);
  support::check_integer(report, {"summary", "requirementCount"}, 2);
  support::check_text(report, {"filter", "groups", 0}, "phase-1");
  // The comparison is by order as well as content, so REQ-A-001 must come first.
  support::check_string_list(report, {"filter", "effectiveIds"}, {"REQ-A-001", "REQ-B-001"});

  // Without a scope the same project fails on REQ-C-001, which shows that the group filter, not
  // the fixture, made the run above pass.
  const support::ToolOutput unscoped = support::run_tool(workspace, {"check"});
  support::check_exit_code(unscoped, 1);
}

HARNESS_CASE(ids_filter_unions_with_group_and_scopes_list) {
  const auto workspace = support::make_workspace();
  write_group_fixture(workspace);

  // Of the two ids only REQ-C-001 lacks impl, so both are reported as requirements but the first
  // finding must name that one.
  const support::ToolOutput checked =
      support::run_tool(workspace, {"check", "--ids", "REQ-A-001,REQ-C-001", "--json"});
  support::check_exit_code(checked, 1, "REQ-C in scope must fail");
  const support::Json check_report = support::parse_stdout_json(checked.stdout);
  support::check_length(check_report, {"requirements"}, 2);
  support::check_text(check_report, {"findings", 0, "code"}, "missing_stage");
  support::check_text(check_report, {"findings", 0, "requirementId"}, "REQ-C-001");

  // Group and ids are joined: phase-1 gives REQ-A-001 and REQ-B-001, --ids adds REQ-C-001, and
  // three ids are in scope. --missing then keeps those without impl, which is REQ-C-001 alone. An
  // intersection would leave no id. `list` exits with 0 despite the gap that makes `check` exit
  // with 1.
  const support::ToolOutput listed = support::run_tool(
      workspace,
      {"list", "--group", "phase-1", "--ids", "REQ-C-001", "--missing", "impl", "--json"});
  support::check_exit_code(listed, 0);
  const support::Json list_report = support::parse_stdout_json(listed.stdout);
  support::check_length(list_report, {"requirements"}, 1);
  support::check_text(list_report, {"requirements", 0, "id"}, "REQ-C-001");
  support::check_length(list_report, {"filter", "effectiveIds"}, 3);
}

HARNESS_CASE(unknown_group_or_id_is_operational_error) {
  const auto workspace = support::make_workspace();
  write_group_fixture(workspace);

  // The other group cases run with this same manifest, so the fault can lie only in the argument.
  // The exit check takes any status but 0; the text checks pin down the kind of error.
  const support::ToolOutput unknown_group =
      support::run_tool(workspace, {"check", "--group", "does-not-exist"});
  support::check_exit_code_not_zero(unknown_group);
  const std::string group_error = support::text_form(unknown_group.stderr);
  support::check_contains(group_error, "invalid argument", fmt::format("stderr={}", group_error));
  support::check_not_contains(
      group_error, "manifest_error",
      fmt::format("unknown group is operational, not manifest_error: {}", group_error));

  const support::ToolOutput unknown_id =
      support::run_tool(workspace, {"list", "--ids", "REQ-NOPE-1"});
  support::check_exit_code_not_zero(unknown_id);
  const std::string id_error = support::text_form(unknown_id.stderr);
  support::check_contains(id_error, "invalid argument", fmt::format("stderr={}", id_error));
}

}  // namespace scenarios
