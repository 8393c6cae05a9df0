/*
 * Checks the tool's `check` command on two texts where a tag, or something resembling one, stands
 * outside an ordinary comment. One case expects the tag in a Python docstring to count as
 * evidence, the other expects diagram arrows to cause no finding. Both go through
 * run_for_clean_report, so exit code 0 is already required before the report is examined.
 */
#include "scenarios/docstrings.h"

#include <string_view>

#include "scenarios/clean_report.h"
#include "support/checks.h"
#include "support/workspace.h"

namespace scenarios {

namespace {

// The impl stage is required, and the docstring holds the only tag that can meet it.
constexpr std::string_view kDocstringManifest =
    "[scan]\n"
    "roots = [\"src\"]\n"
    "[[requirements]]\n"
    "id = \"REQ-PY-DOCSTRING\"\n"
    "required_stages = [\"impl\"]\n";
static_assert(kDocstringManifest.size() == 91);

// The only tag stands inside the docstring, not in a comment.
constexpr std::string_view kDocstringCode =
    "def in_docstring():\n"
    "    \"\"\"Implementation lives here.\n"
    "\n"
    "    [impl->REQ-PY-DOCSTRING]\n"
    "    \"\"\"\n"
    "    return True\n";
static_assert(kDocstringCode.size() == 108);

// No stage is required, so the document needs no tag for REQ-DIAGRAM and the arrows are what the
// case puts to the test.
constexpr std::string_view kDiagramManifest =
    "[scan]\n"
    "roots = [\"docs\"]\n"
    "[[requirements]]\n"
    "id = \"REQ-DIAGRAM\"\n"
    "required_stages = []\n";
static_assert(kDiagramManifest.size() == 81);

// A node label with two arrows and an edge arrow: none of it is a tag.
constexpr std::string_view kDiagramDoc =
    "# Pipeline\n"
    "\n"
    "```mermaid\n"
    "graph LR\n"
    "  A[\"rgb24 -> yuv420p -> H.264\"] --> B\n"
    "```\n";
static_assert(kDiagramDoc.size() == 75);

}  // namespace

HARNESS_CASE(python_docstring_tags_are_scanned) {
  const auto workspace = support::make_workspace();
  support::write_file(workspace, "quillmark.toml", kDocstringManifest);
  support::write_file(workspace, "src/code.py", kDocstringCode);

  const support::Json report = run_for_clean_report(workspace, {"check", "--json"});
  support::check_text(report, {"requirements", 0, "stages", "impl", "evidence", 0, "path"},
                      "src/code.py");
  support::check_integer(report, {"requirements", 0, "stages", "impl", "evidence", 0, "line"}, 4);
}

HARNESS_CASE(markdown_mermaid_arrow_labels_do_not_emit_parse_error) {
  const auto workspace = support::make_workspace();
  support::write_file(workspace, "quillmark.toml", kDiagramManifest);
  support::write_file(workspace, "docs/pipeline.md", kDiagramDoc);

  const support::Json report = run_for_clean_report(workspace, {"check", "--json"});
  support::check_length(report, {"findings"}, 0);
}

}  // namespace scenarios
