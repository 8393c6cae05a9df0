/*
 * Checks which comment forms yield tags, in TLA+, shell, PowerShell and TypeScript files. Each
 * case writes a manifest and tagged files into a workspace of its own, runs `trace` for the one
 * requirement declared there, and looks up evidence in the JSON report by stage. The file texts
 * and the expected paths and line numbers depend on each other, so they must be changed together.
 */
#include "scenarios/comment_styles.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "harness/check.h"
#include "scenarios/clean_report.h"
#include "support/checks.h"
#include "support/workspace.h"

namespace scenarios {

namespace {

// Both required stages have to be met for a clean run: doc by the Markdown file under docs, impl
// by the specification under specs.
constexpr std::string_view kTlaManifest =
    "[scan]\n"
    "roots = [\"docs\", \"specs\"]\n"
    "[[requirements]]\n"
    "id = \"REQ-DEMO-03\"\n"
    "title = \"Demo protocol invariant\"\n"
    "required_stages = [\"doc\", \"impl\"]\n";
// Pins the text's length in bytes, without the terminating null, so an accidental edit stops the
// build. A deliberate edit must update the number; the same holds for the asserts below.
static_assert(kTlaManifest.size() == 137);

constexpr std::string_view kTlaDoc =
    "<!-- [doc->REQ-DEMO-03] -->\n"
    "# Protocol\n";
static_assert(kTlaDoc.size() == 39);

// Line 2 holds the tag in a block comment, which does not count; lines 3 and 4
// hold it in `\*` line comments, alone and after a definition.
constexpr std::string_view kTlaSpec =
    "---- MODULE Handoff ----\n"
    "(* [impl->REQ-DEMO-03] not scanned in block comment *)\n"
    "\\* [impl->REQ-DEMO-03]\n"
    "Promote == ready = gen  \\* [impl->REQ-DEMO-03]\n"
    "====\n";
static_assert(kTlaSpec.size() == 155);

// Each of the three roots supplies one stage: docs the doc tag, installer the impl tags and tests
// the int tag.
constexpr std::string_view kShellManifest =
    "[scan]\n"
    "roots = [\"docs\", \"installer\", \"tests\"]\n"
    "[[requirements]]\n"
    "id = \"REQ-DEMO-02\"\n"
    "title = \"Demo installer requirement\"\n"
    "required_stages = [\"doc\", \"impl\", \"int\"]\n";
static_assert(kShellManifest.size() == 160);

constexpr std::string_view kShellDoc =
    "<!-- [doc->REQ-DEMO-02] -->\n"
    "# Install\n";
static_assert(kShellDoc.size() == 38);

// The tag has a comment line to itself, below the `#!` line, which also starts with `#`.
constexpr std::string_view kShellScript =
    "#!/bin/sh\n"
    "# [impl->REQ-DEMO-02]\n"
    "mv -f \"$a\" \"$b\"\n";
static_assert(kShellScript.size() == 48);

// Here the tag follows code on the same line, so the comment has to be found in mid-line.
constexpr std::string_view kPowerShellScript = "$x = 1 # [impl->REQ-DEMO-02]\n";
static_assert(kPowerShellScript.size() == 29);

constexpr std::string_view kBashTest =
    "# [int->REQ-DEMO-02]\n"
    "run_the_thing\n";
static_assert(kBashTest.size() == 35);

// Only docs and apps receive files. As apps is the last root, its tags are found only if the scan
// goes on past the four empty roots between them.
constexpr std::string_view kTypeScriptManifest =
    "[scan]\n"
    "roots = [\"docs\", \".planning\", \"tools\", \"scripts\", \"packages\", \"apps\"]\n"
    "[[requirements]]\n"
    "id = \"REQ-DEMO-01\"\n"
    "title = \"Demo requirement\"\n"
    "required_stages = [\"doc\", \"impl\", \"unit\", \"int\"]\n";
static_assert(kTypeScriptManifest.size() == 189);

constexpr std::string_view kTypeScriptDoc =
    "<!-- [doc->REQ-DEMO-01] -->\n"
    "# Demo\n";
static_assert(kTypeScriptDoc.size() == 35);

// The three TypeScript files have the same form, a `//` comment after code, and differ in the
// stage they name: impl, unit and int.
constexpr std::string_view kTypeScriptSource = "export const foo = true; // [impl->REQ-DEMO-01]\n";
static_assert(kTypeScriptSource.size() == 48);

constexpr std::string_view kTypeScriptUnitTest = "test('foo', () => {}); // [unit->REQ-DEMO-01]\n";
static_assert(kTypeScriptUnitTest.size() == 46);

constexpr std::string_view kTypeScriptIntegrationTest =
    "test('foo integration', () => {}); // [int->REQ-DEMO-01]\n";
static_assert(kTypeScriptIntegrationTest.size() == 57);

// Compares whole paths, not parts of them.
bool contains(const std::vector<std::string>& texts, std::string_view text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

}  // namespace

HARNESS_CASE(tla_tags_are_scanned) {
  const auto workspace = support::make_workspace();
  support::write_file(workspace, "quillmark.toml", kTlaManifest);
  support::write_file(workspace, "docs/protocol.md", kTlaDoc);
  support::write_file(workspace, "specs/Handoff.tla", kTlaSpec);

  const support::Json report = run_for_clean_report(workspace, {"trace", "REQ-DEMO-03", "--json"});
  // A path into the report: names select object members and numbers select array elements. The
  // manifest declares a single requirement, so its index is 0.
  const support::Steps impl_evidence = {"requirements", 0, "stages", "impl", "evidence"};
  const std::vector<std::uint64_t> lines =
      support::lines_at_path(support::array_at(report, impl_evidence), "specs/Handoff.tla",
                             support::describe(impl_evidence));
  // The list must hold 3 and 4 and nothing else. A 2 would mean that the block comment had been
  // read, and a missing 4 that a comment after a definition had been passed over.
  support::check_equal(lines, {3, 4});
  support::check_length(report, {"findings"}, 0);
}

HARNESS_CASE(shell_and_powershell_tags_are_scanned) {
  const auto workspace = support::make_workspace();
  support::write_file(workspace, "quillmark.toml", kShellManifest);
  support::write_file(workspace, "docs/install.md", kShellDoc);
  support::write_file(workspace, "installer/install.sh", kShellScript);
  support::write_file(workspace, "installer/install.ps1", kPowerShellScript);
  support::write_file(workspace, "tests/install_e2e.bash", kBashTest);

  const support::Json report = run_for_clean_report(workspace, {"trace", "REQ-DEMO-02", "--json"});
  const support::Steps impl_evidence = {"requirements", 0, "stages", "impl", "evidence"};
  // Two files give evidence for impl, so their paths are collected and searched; the case then
  // does not depend on the order in which the report lists them.
  const std::vector<std::string> impl_paths =
      support::paths_of(support::array_at(report, impl_evidence), support::describe(impl_evidence));
  harness::check(contains(impl_paths, "installer/install.sh"),
                 R"(impl_paths.contains(&"installer/install.sh"))");
  harness::check(contains(impl_paths, "installer/install.ps1"),
                 R"(impl_paths.contains(&"installer/install.ps1"))");
  // Only one file carries an int tag, so the first piece of evidence can be checked directly.
  support::check_text(report, {"requirements", 0, "stages", "int", "evidence", 0, "path"},
                      "tests/install_e2e.bash");
  support::check_length(report, {"findings"}, 0);
}

HARNESS_CASE(typescript_tags_under_later_scan_roots_are_scanned) {
  const auto workspace = support::make_workspace();
  support::write_file(workspace, "quillmark.toml", kTypeScriptManifest);
  support::write_file(workspace, "docs/demo.md", kTypeScriptDoc);
  support::write_file(workspace, "apps/server/src/foo.ts", kTypeScriptSource);
  support::write_file(workspace, "apps/server/test/foo.test.ts", kTypeScriptUnitTest);
  support::write_file(workspace, "apps/server/test/foo.integ.test.ts", kTypeScriptIntegrationTest);
  // Four of the six roots exist but hold nothing.
  for (const std::string_view empty_root : {".planning", "tools", "scripts", "packages"}) {
    // The directories have to be made explicitly, since no file is written into them.
    support::make_directory(workspace, empty_root);
  }

  const support::Json report = run_for_clean_report(workspace, {"trace", "REQ-DEMO-01", "--json"});
  // Each stage is tagged in exactly one file, so element 0 is the only evidence expected, and a
  // path under the wrong stage fails the check.
  support::check_text(report, {"requirements", 0, "stages", "impl", "evidence", 0, "path"},
                      "apps/server/src/foo.ts");
  support::check_text(report, {"requirements", 0, "stages", "unit", "evidence", 0, "path"},
                      "apps/server/test/foo.test.ts");
  support::check_text(report, {"requirements", 0, "stages", "int", "evidence", 0, "path"},
                      "apps/server/test/foo.integ.test.ts");
  support::check_length(report, {"findings"}, 0);
}

}  // namespace scenarios
