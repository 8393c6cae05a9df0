// The suite is worth what it catches: run against a scripted tool with one fault,
// exactly the case that pins that behaviour down fails, and its failure text shows
// what was expected and what was found. The tolerances the cases allow still pass.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "harness/check.h"
#include "support/workspace.h"
#include "tests/suite/faithful_script.h"
#include "tests/suite/suite_run.h"
#include "tests/support/leftovers.h"

namespace suite::test {
namespace {

using support::test::pids_in;
using support::test::still_running;

// Bare strings in braces make a JSON array, so this is the argument list that selects an answer in
// the script.
const Json kCheckJson = {"check", "--json"};

// One deviation from the faithful script. faults() and hostile_tools() expect the named case to
// fail and the rest to pass, while tolerances() expects the named case to pass.
struct Row {
  // What the tool does differently from the faithful one.
  std::string_view behaviour;
  // Must match the name the suite prints, since it is searched for in the report and also passed
  // to --exact for tolerances.
  std::string_view case_name;
  // Edits a freshly built script in place, so no change carries over from one row to the next.
  std::function<void(Json& script)> change;
  // Empty when the case must still pass; else what its failure text must show.
  std::vector<std::string_view> shown;
};

// The result refers into the script, so assigning through it changes the report that the tool will
// give for that project and those arguments.
Json& report_of(Json& script, std::string_view project, const Json& args) {
  return answer_to(script, project, args)["report"];
}

Json& docstring_evidence(Json& script) {
  return report_of(script, marker::kDocstring,
                   kCheckJson)["requirements"][0]["stages"]["impl"]["evidence"];
}

// Taken from the trace answer, not from check, because that is the command whose evidence the TLA+
// case compares. The faithful lines are 3 and 4.
Json& tla_evidence(Json& script) {
  return report_of(
      script, marker::kTla,
      {"trace", "REQ-DEMO-03", "--json"})["requirements"][0]["stages"]["impl"]["evidence"];
}

// Replaces the whole evidence list and keeps the order given, so a row can test a wrong order as
// well as wrong numbers.
void set_tla_lines(Json& script, const std::vector<int>& lines) {
  // The reference stays valid through the assignment below, which replaces the value in place
  // inside the script.
  Json& entries = tla_evidence(script);
  entries = Json::array();
  for (const int line : lines) {
    entries.push_back(evidence("specs/Handoff.tla", line));
  }
}

// The arguments must be the same as those the case passes, as they pick out which of the group
// project's answers is edited.
Json& grouped_report(Json& script) {
  return report_of(script, marker::kGroup, {"check", "--group", "phase-1", "--json"});
}

// This answer is an error: its text is on stderr and its status is not 0. Rows therefore edit
// exit, stdout and stderr and not a report.
Json& unknown_family_answer(Json& script) {
  return answer_to(script, "shell_like", {"check"});
}

// Also an error answer. Here the case refuses the word manifest_error on stderr, where the unknown
// family case requires it.
Json& unknown_group_answer(Json& script) {
  return answer_to(script, marker::kGroup, {"check", "--group", "does-not-exist"});
}

// Nested pairs make a JSON object, unlike the bare strings of kCheckJson. It is appended as a
// second finding to show that the case looks at the first.
const Json kMissingDocFinding = {{"code", "missing_stage"}, {"requirementId", "REQ-X"}};

// The table is built on the first call and lives until the program ends, so the string views and
// the returned reference stay valid. Several rows may aim at one case, each at a different
// assertion, and the shown texts tell which assertion has to fire.
const std::vector<Row>& faults() {
  static const std::vector<Row> rows = {
      {"exit status 1 on a clean project",
       "python_docstring_tags_are_scanned",
       [](Json& s) {
         // The report stays intact, so the failure can come from the status alone, and the text
         // must still quote both output streams.
         Json& a = answer_to(s, marker::kDocstring, kCheckJson);
         a["exit"] = 1;
         a["stderr"] = "said on stderr\n";
       },
       {"fake_quillmark check exited with 1, expected 0\nassertion", "actual: 1\nexpected: 0",
        "stdout={\"findings\":[]", "stderr=said on stderr"}},
      {"ended by a signal",
       "python_docstring_tags_are_scanned",
       [](Json& s) { answer_to(s, marker::kDocstring, kCheckJson)["signal"] = 9; },
       {"fake_quillmark check was ended by signal 9 (SIGKILL), expected 0",
        "actual: none (ended by a signal)\nexpected: 0"}},
      {"invalid UTF-8 on stderr",
       "python_docstring_tags_are_scanned",
       [](Json& s) {
         // Byte ff cannot occur in UTF-8 and is shown as U+FFFD, while 41 is shown as A. Status 2
         // makes the case fail so that stderr is printed. The expected literal is split because
         // \xBD followed directly by A would be read as one longer hex escape.
         Json& a = answer_to(s, marker::kDocstring, kCheckJson);
         a["exit"] = 2;
         a["stderr_hex"] = "ff41";
       },
       {"stderr=\xEF\xBF\xBD"
        "A"}},
      {"lines counted from 0",
       "python_docstring_tags_are_scanned",
       [](Json& s) { docstring_evidence(s)[0]["line"] = 3; },
       {"at requirements → 0 → stages → impl → evidence → 0 → line\n  actual: 3\nexpected: 4"}},
      {"line of the closing quotes",
       "python_docstring_tags_are_scanned",
       [](Json& s) { docstring_evidence(s)[0]["line"] = 5; },
       {"actual: 5\nexpected: 4"}},
      {"line as a floating-point number",
       "python_docstring_tags_are_scanned",
       [](Json& s) { docstring_evidence(s)[0]["line"] = 4.0; },
       {"actual: 4.0\nexpected: 4"}},
      {"path with a backslash",
       "python_docstring_tags_are_scanned",
       [](Json& s) { docstring_evidence(s)[0]["path"] = "src\\code.py"; },
       {R"(actual: "src\\code.py")", R"(expected: "src/code.py")"}},
      {"absolute path",
       "python_docstring_tags_are_scanned",
       [](Json& s) { docstring_evidence(s)[0]["path"] = "/tmp/project/src/code.py"; },
       {R"(actual: "/tmp/project/src/code.py")"}},
      {"no evidence",
       "python_docstring_tags_are_scanned",
       [](Json& s) { docstring_evidence(s) = Json::array(); },
       {"evidence → 0 → path\n  actual: null\nexpected: \"src/code.py\""}},
      {"a finding for the diagram",
       "markdown_mermaid_arrow_labels_do_not_emit_parse_error",
       [](Json& s) {
         // The outermost braces make the array and the next pair makes one object of three
         // members, so the length becomes 1 where the case expects 0.
         report_of(s, marker::kDiagram, kCheckJson)["findings"] = {
             {{"code", "malformed_tag"}, {"path", "docs/pipeline.md"}, {"line", 5}}};
       },
       {"length of findings\n  actual: 1\nexpected: 0", "malformed_tag"}},
      {"findings missing",
       "markdown_mermaid_arrow_labels_do_not_emit_parse_error",
       [](Json& s) { report_of(s, marker::kDiagram, kCheckJson).erase("findings"); },
       {"expected an array at findings, found null"}},
      {"findings null",
       "markdown_mermaid_arrow_labels_do_not_emit_parse_error",
       [](Json& s) { report_of(s, marker::kDiagram, kCheckJson)["findings"] = nullptr; },
       {"expected an array at findings, found null"}},
      {"the block-comment tag taken",
       "tla_tags_are_scanned",
       [](Json& s) {
         set_tla_lines(s, {2, 3, 4});
       },
       {"actual: [2, 3, 4]\nexpected: [3, 4]"}},
      {"lines out of order",
       "tla_tags_are_scanned",
       [](Json& s) {
         // The same two lines in reverse: the case compares sequences, not sets, so order is part
         // of what it pins down.
         set_tla_lines(s, {4, 3});
       },
       {"actual: [4, 3]\nexpected: [3, 4]"}},
      {"TLA+ lines counted from 0",
       "tla_tags_are_scanned",
       [](Json& s) {
         // Each faithful line less one: 3 and 4 become 2 and 3. One number still matches an
         // expected line, so a check for mere overlap would miss this.
         set_tla_lines(s, {2, 3});
       },
       {"actual: [2, 3]\nexpected: [3, 4]"}},
      {"a line that is not an integer",
       "tla_tags_are_scanned",
       [](Json& s) { tla_evidence(s)[1]["line"] = "4"; },
       {"evidence → 1 → line", "\"4\""}},
      {"the PowerShell tag missed",
       "shell_and_powershell_tags_are_scanned",
       [](Json& s) {
         // Removing the first entry takes away installer/install.ps1. The case asks whether the
         // path is contained in the list, so its text shows that condition and not an actual and
         // an expected value.
         report_of(
             s, marker::kShell,
             {"trace", "REQ-DEMO-02", "--json"})["requirements"][0]["stages"]["impl"]["evidence"]
             .erase(0);
       },
       {R"(assertion failed: impl_paths.contains(&"installer/install.ps1"))"}},
      {"only the first roots scanned",
       "typescript_tags_under_later_scan_roots_are_scanned",
       [](Json& s) {
         // Holds the three stages of one requirement, so the loop can empty them together.
         Json& stages = report_of(s, marker::kTypeScript,
                                  {"trace", "REQ-DEMO-01", "--json"})["requirements"][0]["stages"];
         // With the lists empty, looking up the first path finds null instead of ending the case
         // with an error, and the text shows null against the expected path.
         for (const char* name : {"impl", "unit", "int"}) {
           stages[name]["evidence"] = Json::array();
         }
       },
       {"actual: null\nexpected: \"apps/server/src/foo.ts\""}},
      {"the Kotlin block comment missed",
       "mapped_extensions_are_scanned_via_their_family",
       [](Json& s) {
         // A tool that missed the tag would also report the stage as missing, so evidence and
         // findings change together. The expected text comes from the findings, whose length goes
         // from 0 to 1.
         Json& r = report_of(s, marker::kMapped, kCheckJson);
         r["requirements"][0]["stages"]["unit"]["evidence"] = Json::array();
         r["findings"] = {{{"code", "missing_stage"}, {"requirementId", "REQ-DEMO-05"}}};
       },
       {"length of findings\n  actual: 1\nexpected: 0"}},
      {"the excluded file scanned",
       "excluded_paths_are_not_scanned",
       [](Json& s) {
         // The faithful entry stays first and the excluded file is added after it. The case must
         // therefore count the entries, 2 against 1, because reading the first one would show
         // nothing wrong.
         report_of(s, marker::kExcluded, kCheckJson)["requirements"][0]["stages"]["doc"]["evidence"]
             .push_back(evidence("docs/plans/OLD-PLAN.md", 1));
       },
       {"actual: 2\nexpected: 1", "docs/plans/OLD-PLAN.md"}},
      {"the manifest error on stdout",
       "unknown_extension_family_is_manifest_error",
       [](Json& s) {
         // Copy before clearing, or the message would be lost. The status stays non-zero, so the
         // case can fail only because stderr lacks the word it searches for.
         Json& a = unknown_family_answer(s);
         a["stdout"] = a["stderr"];
         a["stderr"] = "";
       },
       {"failed: stderr=\n  needle: \"manifest_error\""}},
      {"the bad family accepted",
       "unknown_extension_family_is_manifest_error",
       [](Json& s) {
         // A tool that accepted the family would exit with 0 and print no error, so both are
         // changed. The status is what the case reports first.
         Json& a = unknown_family_answer(s);
         a["exit"] = 0;
         a["stderr"] = "";
       },
       {"fake_quillmark check exited with 0, expected a status other than 0\n"
        "assertion `actual != expected` failed\n  actual: 0\nexpected: 0"}},
      {"only the group named",
       "group_referencing_undeclared_id_is_manifest_error",
       [](Json& s) {
         // The word manifest_error is kept and the undeclared id is dropped, so this row tests the
         // search for REQ-MISSING and not the search for the error code.
         answer_to(s, "REQ-MISSING", {"check"})["stderr"] =
             "error: manifest_error: group \"x\" is broken\n";
       },
       {"needle: \"REQ-MISSING\"", "stderr=error: manifest_error: group \"x\" is broken"}},
      {"the FR run fails on NFR",
       "type_filter_scopes_check_to_selected_requirement_type",
       [](Json& s) {
         // Only the status changes. The expected text is the case's own message followed by
         // stdout, so the reader sees the report that came with the wrong status.
         answer_to(s, marker::kType, {"check", "--type", "FR", "--json"})["exit"] = 1;
       },
       {"FR scope should ignore NFR missing impl: stdout={"}},
      {"effective ids reversed",
       "group_filter_scopes_check_exit_and_findings",
       [](Json& s) {
         // The same two ids swapped: the order of effectiveIds is compared too.
         grouped_report(s)["filter"]["effectiveIds"] = {"REQ-B-001", "REQ-A-001"};
       },
       {R"(actual: ["REQ-B-001", "REQ-A-001"])", R"(expected: ["REQ-A-001", "REQ-B-001"])"}},
      {"an extra effective id",
       "group_filter_scopes_check_exit_and_findings",
       [](Json& s) { grouped_report(s)["filter"]["effectiveIds"].push_back("REQ-C-001"); },
       {R"(actual: ["REQ-A-001", "REQ-B-001", "REQ-C-001"])"}},
      {"requirement count as text",
       "group_filter_scopes_check_exit_and_findings",
       [](Json& s) { grouped_report(s)["summary"]["requirementCount"] = "2"; },
       {"summary → requirementCount\n  actual: \"2\"\nexpected: 2"}},
      {"requirement count with a fraction",
       "group_filter_scopes_check_exit_and_findings",
       [](Json& s) { grouped_report(s)["summary"]["requirementCount"] = 2.0; },
       {"actual: 2.0\nexpected: 2"}},
      {"the unscoped run passes",
       "group_filter_scopes_check_exit_and_findings",
       [](Json& s) { answer_to(s, marker::kGroup, {"check"})["exit"] = 0; },
       {"fake_quillmark check exited with 0, expected 1\n", "actual: 0\nexpected: 1"}},
      {"REQ-C-001 in scope passes",
       "ids_filter_unions_with_group_and_scopes_list",
       [](Json& s) {
         // The scope includes REQ-C-001, whose gap must give status 1, so 0 means that the id was
         // left out of the check.
         answer_to(s, marker::kGroup, {"check", "--ids", "REQ-A-001,REQ-C-001", "--json"})["exit"] =
             0;
       },
       {"failed: REQ-C in scope must fail\n  actual: 0\nexpected: 1"}},
      {"the list scope without the ids",
       "ids_filter_unions_with_group_and_scopes_list",
       [](Json& s) {
         // Keeps the two ids of the group and drops the one given by --ids, as if the two filters
         // were not joined. The case counts 2 where it expects 3.
         report_of(s, marker::kGroup,
                   {"list", "--group", "phase-1", "--ids", "REQ-C-001", "--missing", "impl",
                    "--json"})["filter"]["effectiveIds"] = {"REQ-A-001", "REQ-B-001"};
       },
       {"length of filter → effectiveIds\n  actual: 2\nexpected: 3"}},
      {"manifest_error in the unknown-group error",
       "unknown_group_or_id_is_operational_error",
       [](Json& s) {
         // The text is otherwise a proper argument error. The mere presence of manifest_error must
         // fail the case, even in a sentence that denies it.
         unknown_group_answer(s)["stderr"] =
             "error: invalid argument: unknown group (not a manifest_error)\n";
       },
       {"failed: unknown group is operational, not manifest_error: error: invalid argument"}},
      {"the unknown id accepted",
       "unknown_group_or_id_is_operational_error",
       [](Json& s) {
         // Status 0 alone is enough to fail the case; stderr is emptied to match a tool that found
         // nothing wrong.
         Json& a = answer_to(s, marker::kGroup, {"list", "--ids", "REQ-NOPE-1"});
         a["exit"] = 0;
         a["stderr"] = "";
       },
       {"fake_quillmark list exited with 0, expected a status other than 0\n"
        "assertion `actual != expected` failed\n  actual: 0\nexpected: 0"}},
  };
  // Callers iterate over the static table by reference, so the std::function objects are not
  // copied.
  return rows;
}

// The counterpart of faults(): changes the cases must put up with. A row that starts to fail here
// means that a case has become stricter than intended. The shown lists are empty because there is
// no failure text to search.
const std::vector<Row>& tolerances() {
  static const std::vector<Row> rows = {
      {"any non-zero status for a manifest error",
       "unknown_extension_family_is_manifest_error",
       [](Json& s) { unknown_family_answer(s)["exit"] = 101; },
       {}},
      {"no status for a manifest error",
       "group_referencing_undeclared_id_is_manifest_error",
       [](Json& s) { answer_to(s, "REQ-MISSING", {"check"})["signal"] = 6; },
       {}},
      {"any non-zero status for an invalid argument",
       "unknown_group_or_id_is_operational_error",
       [](Json& s) { unknown_group_answer(s)["exit"] = 1; },
       {}},
      {"no status for an invalid argument",
       "unknown_group_or_id_is_operational_error",
       [](Json& s) { unknown_group_answer(s)["signal"] = 9; },
       {}},
      {"manifest_error beside the unknown id",
       "unknown_group_or_id_is_operational_error",
       [](Json& s) {
         // The unknown-group error may not contain this word, but the unknown-id error may, so the
         // two halves of the case differ in strictness.
         answer_to(s, marker::kGroup, {"list", "--ids", "REQ-NOPE-1"})["stderr"] =
             "error: invalid argument: unknown id (no manifest_error)\n";
       },
       {}},
      {"findings after the first",
       "type_filter_scopes_check_to_selected_requirement_type",
       [](Json& s) {
         // Appending leaves the faithful finding at index 0, which is the one the case examines.
         report_of(s, marker::kType, {"check", "--type", "NFR", "--json"})["findings"].push_back(
             kMissingDocFinding);
       },
       {}},
      {"evidence after the first",
       "python_docstring_tags_are_scanned",
       [](Json& s) { docstring_evidence(s).push_back(evidence("src/other.py", 1)); },
       {}},
      {"impl paths in another order, with more",
       "shell_and_powershell_tags_are_scanned",
       [](Json& s) {
         // Refers to the same evidence list from which faults() removes an entry: a missing path
         // must fail, but a moved one must not.
         Json& entries = report_of(
             s, marker::kShell,
             {"trace", "REQ-DEMO-02", "--json"})["requirements"][0]["stages"]["impl"]["evidence"];
         // The added path is one the case does not ask for. It has to be added before the swap
         // below, which exchanges entries by index.
         entries.push_back(evidence("installer/extra.sh", 7));
         // Whole entries change places, so each path keeps its own line and only the order
         // differs.
         std::swap(entries[0], entries[2]);
       },
       {}},
      {"impl evidence of other files",
       "tla_tags_are_scanned",
       [](Json& s) {
         tla_evidence(s).insert(tla_evidence(s).begin(), evidence("specs/Other.tla", 9));
       },
       {}},
      {"three seconds to answer, with no time limit",
       "python_docstring_tags_are_scanned",
       [](Json& s) { answer_to(s, marker::kDocstring, kCheckJson)["sleep_seconds"] = 3; },
       {}},
      {"members beyond the contract",
       "group_filter_scopes_check_exit_and_findings",
       [](Json& s) {
         // Two members the faithful report does not rely on, one a number and one null, show that
         // the case reads named members and does not compare whole objects.
         grouped_report(s)["summary"]["findingCount"] = 0;
         grouped_report(s)["filter"]["type"] = nullptr;
       },
       {}},
  };
  return rows;
}

// Tools that misbehave at the level of the process: each fails only its case with
// a readable text, and never crashes or stalls the suite.
const std::vector<Row>& hostile_tools() {
  // These rows use the same check as faults(), which needs the suite's closing summary. A crash of
  // the suite would lose that summary and fail the row.
  static const std::vector<Row> rows = {
      {"64 MiB on stdout",
       "python_docstring_tags_are_scanned",
       [](Json& s) {
         // The report is removed so that the raw stdout below takes its place.
         Json& a = answer_to(s, marker::kDocstring, kCheckJson);
         a.erase("report");
         // 1 MiB of text repeated 64 times gives 67108864 bytes, while the script itself holds
         // just one copy. The failure text leaves out 67104768 of them, so it quotes the first
         // 4096.
         a["stdout"] = std::string(1 << 20, 'x');
         a["stdout_repeat"] = 64;
       },
       {"parse stdout as JSON: line 1, column 1", "xxx... (67104768 more bytes)"}},
      {"stdout closed early, stderr goes on",
       "markdown_mermaid_arrow_labels_do_not_emit_parse_error",
       [](Json& s) {
         // Tests that the suite goes on reading one stream after the other has ended.
         Json& a = answer_to(s, marker::kDiagram, kCheckJson);
         a.erase("report");
         // Cut off inside the array, so parsing fails and the text has to quote the fragment.
         a["stdout"] = "{\"findings\": [";
         a["close_stdout"] = true;
         // 65536 bytes repeated 16 times make 1 MiB, more than a pipe normally holds. If the suite
         // stopped reading at the end of stdout, the tool would block on this write.
         a["stderr"] = std::string(1 << 16, 'e');
         a["stderr_repeat"] = 16;
       },
       {"parse stdout as JSON", "stdout={\"findings\": ["}},
      {"exits at once with nothing",
       "tla_tags_are_scanned",
       [](Json& s) {
         answer_to(s, marker::kTla, {"trace", "REQ-DEMO-03", "--json"}).erase("report");
       },
       {"parse stdout as JSON: line 1, column 1"}},
      {"killed by SIGKILL",
       "shell_and_powershell_tags_are_scanned",
       [](Json& s) {
         // A signal leaves no exit status, so the text must name the signal instead of giving a
         // number as the status.
         answer_to(s, marker::kShell, {"trace", "REQ-DEMO-02", "--json"})["signal"] = 9;
       },
       {"fake_quillmark trace was ended by signal 9 (SIGKILL), expected 0"}},
      {"killed by SIGSEGV",
       "excluded_paths_are_not_scanned",
       [](Json& s) { answer_to(s, marker::kExcluded, kCheckJson)["signal"] = 11; },
       {"fake_quillmark check was ended by signal 11 (SIGSEGV)",
        "actual: none (ended by a signal)\nexpected: 0"}},
      {"killed by SIGABRT",
       "ids_filter_unions_with_group_and_scopes_list",
       [](Json& s) {
         // The case expects exactly status 1 here, so death by signal is a failure. It is
         // tolerated only where a case accepts whatever is not success, as two rows of
         // tolerances() show.
         answer_to(s, marker::kGroup,
                   {"check", "--ids", "REQ-A-001,REQ-C-001", "--json"})["signal"] = 6;
       },
       {"fake_quillmark check was ended by signal 6 (SIGABRT)",
        "REQ-C in scope must fail\n  actual: none (ended by a signal)\nexpected: 1"}},
      {"a 10,000-deep array",
       "mapped_extensions_are_scanned_via_their_family",
       [](Json& s) {
         // Balanced brackets, so this is valid JSON and the depth is the sole reason to refuse it.
         // Without the limit of 128 levels, a parser that recurses could run out of stack at
         // 10000.
         Json& a = answer_to(s, marker::kMapped, kCheckJson);
         a.erase("report");
         a["stdout"] = std::string(10000, '[') + std::string(10000, ']');
       },
       {"arrays and objects nest deeper than 128 levels"}},
      {"NUL and invalid UTF-8 bytes",
       "typescript_tags_under_later_scan_roots_are_scanned",
       [](Json& s) {
         // The bytes 00 ff 7b must appear as an escaped NUL, one U+FFFD and a brace; c0 af 41 as
         // two U+FFFD and A. Status 4 makes the case fail on the status, so that both streams are
         // quoted.
         Json& a = answer_to(s, marker::kTypeScript, {"trace", "REQ-DEMO-01", "--json"});
         a.erase("report");
         a["stdout_hex"] = "00ff7b";
         a["stderr_hex"] = "c0af41";
         a["exit"] = 4;
       },
       {"actual: 4\nexpected: 0",
        "stdout=\\x00\xEF\xBF\xBD{ stderr=\xEF\xBF\xBD\xEF\xBF\xBD"
        "A"}},
      {"terminal controls on stderr",
       "group_referencing_undeclared_id_is_manifest_error",
       [](Json& s) {
         // The message lacks REQ-MISSING, so the case fails and prints stderr. Escape, carriage
         // return and byte 01 must come out as visible text. The space after \x01 is needed,
         // because the letters of bad would otherwise be read as more hex digits.
         answer_to(s, "REQ-MISSING", {"check"})["stderr"] =
             "\x1b[2J\x1b[31merror: manifest_error\r\x01 bad group\x1b[0m\n";
       },
       {"stderr=\\x1b[2J\\x1b[31merror: manifest_error\\r\\x01 bad group\\x1b[0m"}},
  };
  return rows;
}

// Tools that outlive their run: a process left holding the output, a tool that
// hangs, one deaf to SIGTERM. Each is stopped in about the leak grace or the time
// limit, fails only its case, and leaves no process behind.
struct RunawayRow {
  std::string_view behaviour;
  // The one case that must fail; the other 12 still have to pass beside the runaway tool.
  std::string_view case_name;
  // Called more than once on the same script, so it has to return a reference to the same answer
  // each time.
  std::function<Json&(Json&)> answer;
  // Merged into that answer.
  Json conduct;
  // The limits of the suite's runs, ISSUES_TOOL_TIMEOUT say; none when empty.
  SuiteEnvironment limits;
  // About how long the suite takes to stop the tool.
  std::chrono::milliseconds stopped_after;
  // Texts that must each occur in the suite's stdout.
  std::vector<std::string_view> shown;
};

// Returns the whole answer and not its report, as conduct such as sleep_seconds sits beside the
// report. The daemon test also takes this function by plain pointer.
Json& docstring_answer(Json& script) {
  return answer_to(script, marker::kDocstring, kCheckJson);
}

// The same trace query that tla_evidence edits, one level up.
Json& tla_answer(Json& script) {
  return answer_to(script, marker::kTla, {"trace", "REQ-DEMO-03", "--json"});
}

// Also serves both the runaway table and the daemon test.
Json& shell_answer(Json& script) {
  return answer_to(script, marker::kShell, {"trace", "REQ-DEMO-02", "--json"});
}

// Used for the tool that hangs but still obeys SIGTERM.
Json& excluded_answer(Json& script) {
  return answer_to(script, marker::kExcluded, kCheckJson);
}

// Used for the tool that hangs and ignores SIGTERM.
Json& mapped_answer(Json& script) {
  return answer_to(script, marker::kMapped, kCheckJson);
}

// Ends with the opening brace of the report, so a match also proves that what the tool printed
// before it exited was kept.
constexpr std::string_view kLeftOutputOpen =
    "fake_quillmark exited with status 0 but left a process holding its output open; "
    "stopped it. stdout={";

// The times are lower bounds. A left process costs the 1000 ms grace and a hang costs its 1500 ms
// limit. A tool deaf to SIGTERM takes 2000 ms more, 3500 in all, before it is forced to end. Zero
// means that the suite need not wait: a stopped tool or one past the output limit is ended as soon
// as that is noticed.
const std::vector<RunawayRow>& runaway_tools() {
  using std::chrono::milliseconds;
  // In the last row, 100000 copies make 12400000 bytes, so one copy is 124. The limit of 64K is
  // 65536 bytes. Of the output 12391808 bytes are cut, which leaves 8192 for the head and tail
  // together.
  static const std::vector<RunawayRow> rows = {
      {"exits, leaving a child that holds stdout",
       "python_docstring_tags_are_scanned",
       docstring_answer,
       {{"leave_process", {{"holding", "stdout"}}}},
       {},
       milliseconds(1000),
       {kLeftOutputOpen, "stdout={\"findings\":[]"}},
      {"exits, leaving a child that holds stderr",
       "tla_tags_are_scanned",
       tla_answer,
       {{"leave_process", {{"holding", "stderr"}}}},
       {},
       milliseconds(1000),
       {kLeftOutputOpen}},
      {"exits, leaving a grandchild in a session of its own that holds stdout",
       "shell_and_powershell_tags_are_scanned",
       shell_answer,
       {{"leave_process", {{"holding", "stdout"}, {"own_session", true}}}},
       {},
       milliseconds(1000),
       {kLeftOutputOpen}},
      {"hangs, with a time limit",
       "excluded_paths_are_not_scanned",
       excluded_answer,
       {{"sleep_seconds", 3600}},
       {{"ISSUES_TOOL_TIMEOUT", "1.5"}},
       milliseconds(1500),
       {"fake_quillmark did not finish within 1.5s and was stopped; stdout so far={\"findings\"",
        " stderr so far="}},
      {"hangs and ignores SIGTERM, with a time limit",
       "mapped_extensions_are_scanned_via_their_family",
       mapped_answer,
       {{"sleep_seconds", 3600}, {"ignore_sigterm", true}},
       {{"ISSUES_TOOL_TIMEOUT", "1.5"}},
       milliseconds(3500),
       {"fake_quillmark did not finish within 1.5s and was stopped"}},
      {"stops itself, without a time limit",
       "tla_tags_are_scanned",
       tla_answer,
       {{"stop_self", true}},
       {},
       milliseconds(0),
       {"fake_quillmark was stopped by signal 19 (SIGSTOP) and could never have finished; "
        "killed it. stdout so far={\"findings\""}},
      {"prints without end, past the output limit",
       "python_docstring_tags_are_scanned",
       docstring_answer,
       {{"stdout_repeat", 100000}},
       {{"ISSUES_TOOL_OUTPUT_LIMIT", "64K"}},
       milliseconds(0),
       {"fake_quillmark wrote 12400000 bytes on stdout, more than the 65536 bytes a stream may "
        "hold (ISSUES_TOOL_OUTPUT_LIMIT); kept the head and tail of each. stdout={\"findings\"",
        "[... 12391808 bytes cut ...]", "}]}\n stderr=\n"}},
  };
  return rows;
}

// How much longer than the expected stop a run may take on a loaded machine: the
// bound only tells a stopped tool from one the suite waited out.
constexpr std::chrono::seconds kStopSlack{10};

// The closing newline makes the match cover the whole result, so a line that goes on after the
// result is not accepted.
std::string case_line(std::string_view case_name, std::string_view result) {
  return fmt::format("test {} ... {}\n", case_name, result);
}

// The rest of the line of `text` that starts with `prefix`, or nothing.
std::optional<std::string> line_after(const std::string& text, const std::string& prefix) {
  // Finds the first occurrence wherever it stands, even within a line. Callers that need the start
  // of a line put a newline at the front of the prefix.
  const std::size_t at = text.find(prefix);
  if (at == std::string::npos) {
    return std::nullopt;
  }
  // On the last line there may be no newline. The search then gives npos, the length stays huge,
  // and substr cuts it to the end of the text.
  const std::size_t start = at + prefix.size();
  return text.substr(start, text.find('\n', start) - start);
}

// The lines of the case's source from its definition up to the next case's.
struct Span {
  // Stays empty if the case is not listed, and the comparison with the reported file then fails.
  std::string source_path;
  int first = 0;
  // Exclusive. The largest int stands for the last case in a file, which has no next case to end
  // it.
  int end = std::numeric_limits<int>::max();
};

Span span_of(std::string_view case_name) {
  static const std::vector<ListedCase> cases = listed_cases();
  Span span;
  for (const ListedCase& listed : cases) {
    if (listed.name == case_name) {
      // Naming just two members sets end back to its default, the largest int.
      span = {listed.source_path, listed.line};
    }
  }
  for (const ListedCase& listed : cases) {
    // Line numbers can be compared only within one file. Taking the minimum makes the result
    // independent of the order of the listing.
    if (listed.source_path == span.source_path && listed.line > span.first) {
      span.end = std::min(span.end, listed.line);
    }
  }
  return span;
}

// A failure tells where to look: a line of the case itself (not of a helper it
// calls), the workspace, which is left in place, and the command that ran there, as
// it can be pasted into a shell.
void expect_failure_shows_where(const std::string& report, std::string_view case_name) {
  // The text after the prefix starts with the file and the line, separated by a colon.
  const std::optional<std::string> position =
      line_after(report, fmt::format("thread '{}' failed at ", case_name));
  // An ASSERT leaves just this helper. The caller goes on with its own checks, so a report without
  // a position still gets the rest of its diagnosis.
  ASSERT_TRUE(position) << report;
  const Span span = span_of(case_name);
  const std::string file = position->substr(0, position->find(':'));
  // Starts after the first colon and stops at the first character that is not a digit, so whatever
  // follows the line number is ignored.
  const int line = std::atoi(position->c_str() + file.size() + 1);
  EXPECT_EQ(span.source_path, file);
  EXPECT_GT(line, span.first) << *position;
  EXPECT_LT(line, span.end) << *position;

  // The newline in the prefix anchors the match to the start of a line, so the word inside some
  // tool output on the same line is not taken.
  const std::optional<std::string> workspace = line_after(report, "\nworkspace: ");
  ASSERT_TRUE(workspace) << report;
  // Checked after the suite has ended, so this proves that the directory of a failed case outlives
  // the run.
  EXPECT_TRUE(std::filesystem::is_directory(*workspace)) << *workspace;
  EXPECT_NE(workspace->find("/qm-issues-"), std::string::npos) << *workspace;
  const std::optional<std::string> command = line_after(report, "\n  command: ");
  ASSERT_TRUE(command) << report;
  // The workspace found above must be the one in the command. The quotes keep paths with spaces
  // whole, and the closing quote and space show that the program path ends there and arguments
  // follow.
  EXPECT_TRUE(
      command->starts_with(fmt::format("cd '{}' && '{}' ", *workspace, FAKE_QUILLMARK_PATH)))
      << *command;
}

// The console report shows what a tool printed, and obeys none of its controls.
void expect_no_control_bytes(const std::string& report) {
  // Newline and tab are allowed because the report uses them for layout; 7F is the delete
  // character.
  const auto control = std::ranges::find_if(report, [](char c) {
    // char may be signed. Without the cast, the byte EF of a replacement character would be
    // negative, fall below 0x20 and count as a control.
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\n' && c != '\t') || byte == 0x7F;
  });
  // The distance from the start is the offset of the offending byte, which helps to find it in a
  // long report.
  EXPECT_EQ(control, report.end()) << "a control byte at " << control - report.begin();
}

// Shared by the three kinds of misbehaving tool. The case's own line, the totals and the failure
// list have to agree, so neither a second failure nor a failure of the wrong case can pass.
void expect_only_case_failed(const support::ToolOutput& run, std::string_view case_name,
                             const std::vector<std::string_view>& shown) {
  expect_failure_shows_where(run.stdout, case_name);
  expect_no_control_bytes(run.stdout);
  // The suite reports failed cases with status 101. A crash or a clean exit would give something
  // else.
  EXPECT_EQ(run.exit_code, 101) << run.stdout << run.stderr;
  EXPECT_NE(run.stdout.find(case_line(case_name, "FAILED")), std::string::npos) << run.stdout;
  // 12 and 1 add up to the 13 cases of the suite, so this also shows that the other cases ran to
  // their end.
  EXPECT_NE(run.stdout.find("test result: FAILED. 12 passed; 1 failed;"), std::string::npos)
      << run.stdout;
  // The list must begin with this case, and the newline after the name rules out a longer name
  // with the same beginning.
  EXPECT_NE(run.stdout.find(fmt::format("\nfailures:\n    {}\n", case_name)), std::string::npos)
      << run.stdout;
  // Each text is searched for separately, so a failure names the one that is absent, and their
  // order in the report does not matter.
  for (const std::string_view text : shown) {
    EXPECT_NE(run.stdout.find(text), std::string::npos)
        << "the failure text does not show: " << text << "\n"
        << run.stdout;
  }
}

// Builds a new faithful script for each row, applies the one change and runs the whole suite,
// without --exact, since the other cases must be seen to pass.
void expect_only_case_fails(const Row& row) {
  Json script = faithful_script();
  row.change(script);
  expect_only_case_failed(run_suite_against(fake_script(std::move(script))), row.case_name,
                          row.shown);
}

// The baseline for the tests below: if the faithful script failed a case, a failure after a change
// would prove nothing about that change.
TEST(CatchesFaults, FaithfulToolPassesEveryCase) {
  const support::ToolOutput run = run_suite_against(fake_script(faithful_script()));
  EXPECT_EQ(run.exit_code, 0) << run.stdout << run.stderr;
  // The count of 13 and the zero filtered out guard against a pass in which cases were skipped. It
  // has to be raised when a case is added.
  EXPECT_NE(run.stdout.find("test result: ok. 13 passed; 0 failed; 0 ignored; 0 measured; "
                            "0 filtered out"),
            std::string::npos)
      << run.stdout;
}

// The trace names the row, since the failures of different rows would otherwise point to the same
// lines.
TEST(CatchesFaults, EachFaultFailsExactlyItsCase) {
  for (const Row& row : faults()) {
    SCOPED_TRACE(row.behaviour);
    expect_only_case_fails(row);
  }
}

TEST(CatchesFaults, HostileToolsFailOnlyTheirCase) {
  for (const Row& row : hostile_tools()) {
    SCOPED_TRACE(row.behaviour);
    expect_only_case_fails(row);
  }
}

// Checks four things for each tool: the failure text, that the suite waited long enough, that it
// did not wait the tool out, and that no process is left.
TEST(CatchesFaults, RunawayToolsAreStoppedAndLeaveNothing) {
  for (const RunawayRow& row : runaway_tools()) {
    SCOPED_TRACE(row.behaviour);
    // A new workspace for each row keeps the process ids of earlier rows out of the count.
    const auto pid_file = support::make_workspace() / "pids";
    Json script = faithful_script();
    // The merge adds members beside the report, so the tool still prints its faithful answer, and
    // the failure comes from its conduct.
    row.answer(script).update(row.conduct);
    // Looks the answer up again in the same script, so the file name lands beside the merged
    // conduct.
    row.answer(script)["pid_file"] = pid_file.string();
    // A steady clock, so a change of the system time cannot distort the measured span.
    const auto started = std::chrono::steady_clock::now();
    const support::ToolOutput run =
        run_suite_against(fake_script(std::move(script)), {}, row.limits);
    // Taken before the checks, whose own work must not count towards the time limit.
    const auto took = std::chrono::steady_clock::now() - started;

    expect_only_case_failed(run, row.case_name, row.shown);
    // Too short a time would mean that the tool was cut off before its grace or limit was over.
    EXPECT_GE(took, row.stopped_after);
    // For a limit of 1500 ms the bound is 11.5 s, far below the 3600 s that the hanging tools
    // sleep.
    EXPECT_LT(took, row.stopped_after + kStopSlack);
    const std::vector<pid_t> pids = pids_in(pid_file);
    // One id for the tool, and a second when it leaves a process. Without this check, an empty
    // file would make the next one pass for nothing.
    EXPECT_GE(pids.size(), row.conduct.contains("leave_process") ? 2u : 1u);
    EXPECT_EQ(still_running(pids), std::vector<pid_t>{});
  }
}

// A tool may start a daemon that leaves its session and closes its output: the suite
// ends it, whether it runs one case at a time or many.
TEST(CatchesFaults, WhatDaemonisingToolsLeaveDoesNotOutliveTheSuite) {
  // One thread and four, because cleaning up must not depend on whether other tools are running at
  // the same moment.
  for (const std::string threads : {"1", "4"}) {
    SCOPED_TRACE(threads + " threads");
    const auto pid_file = support::make_workspace() / "pids";
    Json script = faithful_script();
    // Three cases are given a daemon, so that several leftovers exist within one run of the suite.
    for (Json& (*answer)(Json&) : {docstring_answer, tla_answer, shell_answer}) {
      // The process holds no output, so the suite has no open stream to notice, and its own
      // session puts it outside the tool's process group.
      answer(script)["leave_process"] = {{"holding", "none"}, {"own_session", true}};
      // The three tools share one file, which is why the ids are counted together below.
      answer(script)["pid_file"] = pid_file.string();
    }
    const support::ToolOutput run =
        run_suite_against(fake_script(std::move(script)), {"--test-threads", threads});

    // Such a daemon is not a fault of the case: the suite must end it and still pass.
    EXPECT_EQ(run.exit_code, 0) << run.stdout << run.stderr;
    const std::vector<pid_t> pids = pids_in(pid_file);
    // Three tools and one process left by each make six. The count is exact, so a tool that failed
    // to start its daemon is noticed.
    EXPECT_EQ(pids.size(), 6u);
    EXPECT_EQ(still_running(pids), std::vector<pid_t>{});
  }
}

// Started from a terminal, the suite runs its tools without one: a tool that would
// ask its user goes on at once instead of stopping in the background for ever.
TEST(CatchesFaults, AToolThatReadsTheTerminalGoesOnWithoutIt) {
  Json script = faithful_script();
  // Without care, a background process that reads its controlling terminal is stopped by SIGTTIN,
  // and the case would not finish.
  docstring_answer(script)["read_tty"] = true;
  // Runs the one case whose answer was changed, since the others would not touch the terminal.
  const support::ToolOutput run = run_suite_in_terminal(
      fake_script(std::move(script)), {"--exact", "python_docstring_tags_are_scanned"});

  EXPECT_EQ(run.exit_code, 0) << run.stdout << run.stderr;
  EXPECT_NE(run.stdout.find("test python_docstring_tags_are_scanned ... ok"), std::string::npos)
      << run.stdout;
}

// Runs only the named case, since the change concerns no other. A row says nothing about the rest
// of the suite.
TEST(CatchesFaults, AllowedVariationsStillPass) {
  for (const Row& row : tolerances()) {
    SCOPED_TRACE(row.behaviour);
    Json script = faithful_script();
    row.change(script);
    const support::ToolOutput run =
        run_suite_against(fake_script(std::move(script)), {"--exact", std::string(row.case_name)});
    EXPECT_EQ(run.exit_code, 0) << run.stdout << run.stderr;
    // The status alone would not show that the named case ran, so its ok line is required as well.
    EXPECT_NE(run.stdout.find(case_line(row.case_name, "ok")), std::string::npos) << run.stdout;
  }
}

}  // namespace
}  // namespace suite::test
