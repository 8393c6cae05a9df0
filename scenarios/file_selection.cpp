/*
 * Runs `check --json` on small projects written on the spot and reads from the report which files
 * were scanned. Each case makes a workspace, writes the manifest and the files it governs, then
 * looks up values in the JSON report by key and position. A scanned file appears as evidence under
 * the stage its tag names. The tags, roots and file paths must therefore agree with one another
 * and with the paths the cases expect.
 */
#include "scenarios/file_selection.h"

#include <string_view>

#include "scenarios/clean_report.h"
#include "support/checks.h"
#include "support/workspace.h"

namespace scenarios {

namespace {

// One file under each root meets one of the three stages, so if either mapped extension were not
// scanned, a required stage would have no evidence.
constexpr std::string_view kMappedManifest =
    "[scan]\n"
    "roots = [\"docs\", \"workflows\", \"app\"]\n"
    "[scan.extensions]\n"
    "\".dot\" = \"c_like\"\n"
    "\".kt\" = \"c_like\"\n"
    "[[requirements]]\n"
    "id = \"REQ-DEMO-05\"\n"
    "title = \"Demo extension-mapped requirement\"\n"
    "required_stages = [\"doc\", \"impl\", \"unit\"]\n";
static_assert(kMappedManifest.size() == 219);

constexpr std::string_view kMappedDoc =
    "<!-- [doc->REQ-DEMO-05] -->\n"
    "# Workflow\n";
// The size counts bytes once escapes are resolved: 28 for the tag line with its newline and 11 for
// the heading. An edit to the text needs this number changed with it.
static_assert(kMappedDoc.size() == 39);

// A line comment, then an arrow in code that is no tag.
constexpr std::string_view kMappedDot =
    "// [impl->REQ-DEMO-05]\n"
    "digraph { a -> b }\n";
static_assert(kMappedDot.size() == 42);

// A block comment with code on both sides.
constexpr std::string_view kMappedKotlin = "class FooTest { /* [unit->REQ-DEMO-05] */ }\n";
static_assert(kMappedKotlin.size() == 44);

// The excluded directory lies inside the only root, so the pattern alone keeps the plan out.
constexpr std::string_view kExcludeManifest =
    "[scan]\n"
    "roots = [\"docs\"]\n"
    "exclude = [\"docs/plans/*\"]\n"
    "[[requirements]]\n"
    "id = \"REQ-DEMO-04\"\n"
    "title = \"Demo exclude requirement\"\n"
    "required_stages = [\"doc\"]\n";
static_assert(kExcludeManifest.size() == 148);

constexpr std::string_view kExcludeDesign =
    "<!-- [doc->REQ-DEMO-04] -->\n"
    "# Design\n";
static_assert(kExcludeDesign.size() == 37);

// Were it scanned, its tag would add evidence and its tag-like text a finding.
constexpr std::string_view kExcludedPlan = "[doc->REQ-DEMO-04] [impl -> add the tag here]\n";
static_assert(kExcludedPlan.size() == 46);

}  // namespace

HARNESS_CASE(mapped_extensions_are_scanned_via_their_family) {
  const auto workspace = support::make_workspace();
  support::write_file(workspace, "quillmark.toml", kMappedManifest);
  support::write_file(workspace, "docs/workflow.md", kMappedDoc);
  support::write_file(workspace, "workflows/preflight.dot", kMappedDot);
  support::write_file(workspace, "app/FooTest.kt", kMappedKotlin);

  const support::Json report = run_for_clean_report(workspace, {"check", "--json"});
  support::check_length(report, {"findings"}, 0);
  support::check_text(report, {"requirements", 0, "stages", "impl", "evidence", 0, "path"},
                      "workflows/preflight.dot");
  support::check_text(report, {"requirements", 0, "stages", "unit", "evidence", 0, "path"},
                      "app/FooTest.kt");
}

HARNESS_CASE(excluded_paths_are_not_scanned) {
  const auto workspace = support::make_workspace();
  support::write_file(workspace, "quillmark.toml", kExcludeManifest);
  support::write_file(workspace, "docs/design.md", kExcludeDesign);
  support::write_file(workspace, "docs/plans/OLD-PLAN.md", kExcludedPlan);

  const support::Json report = run_for_clean_report(workspace, {"check", "--json"});
  support::check_length(report, {"findings"}, 0);
  // Both files carry the same doc tag, so reading the plan as well would make this 2.
  support::check_length(report, {"requirements", 0, "stages", "doc", "evidence"}, 1);
  support::check_text(report, {"requirements", 0, "stages", "doc", "evidence", 0, "path"},
                      "docs/design.md");
}

}  // namespace scenarios
