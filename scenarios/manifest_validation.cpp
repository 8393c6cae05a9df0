#include "scenarios/manifest_validation.h"

#include <string>
#include <string_view>

#include <fmt/core.h>

#include "harness/source_location.h"
#include "support/checks.h"
#include "support/process.h"
#include "support/text.h"
#include "support/workspace.h"

namespace scenarios {

namespace {

// No scan settings but the extension map: the family check must still be reached.
constexpr std::string_view kUnknownFamilyManifest =
    "[scan.extensions]\n"
    "\".lua\" = \"shell_like\"\n"
    "[[requirements]]\n"
    "id = \"REQ-DEMO-06\"\n"
    "required_stages = []\n";
static_assert(kUnknownFamilyManifest.size() == 97);

constexpr std::string_view kUndeclaredMemberManifest =
    "[[requirements]]\n"
    "id = \"REQ-A-001\"\n"
    "required_stages = []\n"
    "[[groups]]\n"
    "name = \"x\"\n"
    "requirements = [\"REQ-MISSING\"]\n";
static_assert(kUndeclaredMemberManifest.size() == 108);

// A project of nothing but `manifest`: `check` must fail, and standard error must
// call it a manifest error and name the fault by `fault_word`. Failures point at the
// case's call, `where`, not at this helper.
void expect_manifest_error(std::string_view manifest, std::string_view fault_word,
                           harness::SourceLocation where = harness::SourceLocation::current()) {
  const auto workspace = support::make_workspace(where);
  support::write_file(workspace, "quillmark.toml", manifest, where);

  const support::ToolOutput output = support::run_tool(workspace, {"check"}, where);
  support::check_exit_code_not_zero(output, where);
  const std::string standard_error = support::text_form(output.stderr);
  const std::string message = fmt::format("stderr={}", standard_error);
  support::check_contains(standard_error, "manifest_error", message, where);
  support::check_contains(standard_error, fault_word, message, where);
}

}  // namespace

HARNESS_CASE(unknown_extension_family_is_manifest_error) {
  expect_manifest_error(kUnknownFamilyManifest, "unknown family");
}

HARNESS_CASE(group_referencing_undeclared_id_is_manifest_error) {
  expect_manifest_error(kUndeclaredMemberManifest, "REQ-MISSING");
}

}  // namespace scenarios
