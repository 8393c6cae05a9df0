/*
 * Builds a table of canned command-line answers as JSON, each pairing an argument list and a file
 * condition with an exit code, stderr text and sometimes a report. The faithful_script function
 * fills the table from the small builders above it, keeping each report as structured JSON. A test
 * can then use answer_to to find one entry and alter it in place. Calling fake_script comes last,
 * because it turns reports into stdout text and removes the structured form.
 */
#include "tests/suite/faithful_script.h"

#include <stdexcept>
#include <string>

namespace suite::test {

// A null stdout_report leaves the "report" key out altogether, so fake_script later gives that
// entry no "stdout". Callers pass nullptr for runs that answer only with an exit code or stderr.
Json answer(std::string_view when_file, Json args, const Json& stdout_report, int exit,
            std::string_view stderr_text) {
  Json entry = {
      {"args", std::move(args)}, {"when_file", when_file}, {"exit", exit}, {"stderr", stderr_text}};
  if (!stdout_report.is_null()) {
    entry["report"] = stdout_report;
  }
  return entry;
}

// Returns a reference into the script, so edits change the stored entry. Adding entries to the
// script afterwards can invalidate it. The first match wins: "quillmark.toml" with ["check"] finds
// the "shell_like" entry, while "REQ-MISSING" with the same arguments reaches the second manifest
// error.
Json& answer_to(Json& script, std::string_view project, const Json& args) {
  for (Json& entry : script) {
    const bool same_project =
        entry["when_file"] == project || entry.value("when_contains", "") == project;
    // Arrays compare element by element, so the order and number of arguments must match exactly.
    if (same_project && entry["args"] == args) {
      return entry;
    }
  }
  // Throwing makes a mistyped project or argument list fail at the lookup instead of editing
  // nothing.
  throw std::logic_error("the script has no answer to " + args.dump() + " in " +
                         std::string(project));
}

// Takes the script by value, so a caller passing an lvalue keeps its structured reports. Entries
// without a report pass through unchanged.
Json fake_script(Json script) {
  for (Json& entry : script) {
    if (entry.contains("report")) {
      entry["stdout"] = entry["report"].dump() + "\n";
      entry.erase("report");
    }
  }
  return script;
}

Json evidence(std::string_view path, int line) {
  return {{"path", path}, {"line", line}};
}

Json report(Json requirements, Json findings) {
  return {{"requirements", std::move(requirements)}, {"findings", std::move(findings)}};
}

Json requirement_with_stages(std::string_view id, Json stages) {
  return {{"id", id}, {"stages", std::move(stages)}};
}

namespace {

Json stage(Json evidence_entries) {
  return {{"evidence", std::move(evidence_entries)}};
}

Json missing_impl(std::string_view id) {
  return Json::array({{{"code", "missing_stage"}, {"requirementId", id}, {"stage", "impl"}}});
}

// Entries built here share the same file name and arguments, so "when_contains" is what tells them
// apart. The exit code is 3, against 2 for invalid arguments.
Json manifest_error(std::string_view manifest_text, std::string_view message) {
  Json entry = answer("quillmark.toml", {"check"}, nullptr, 3, message);
  entry["when_contains"] = manifest_text;
  return entry;
}

Json invalid_argument(Json args, std::string_view message) {
  return answer(marker::kGroup, std::move(args), nullptr, 2, message);
}

}  // namespace

Json faithful_script() {
  const Json check_json = {"check", "--json"};
  Json script = Json::array();

  script.push_back(
      answer(marker::kDocstring, check_json,
             report({requirement_with_stages("REQ-PY-DOCSTRING",
                                             {{"impl", stage({evidence("src/code.py", 4)})}})}),
             0));
  // The explicit empty object keeps "stages" an object with no members; bare braces would produce
  // null.
  script.push_back(answer(marker::kDiagram, check_json,
                          report({requirement_with_stages("REQ-DIAGRAM", Json::object())}), 0));

  script.push_back(
      answer(marker::kTla, {"trace", "REQ-DEMO-03", "--json"},
             report({requirement_with_stages(
                 "REQ-DEMO-03", {{"doc", stage({evidence("docs/protocol.md", 1)})},
                                 {"impl", stage({evidence("specs/Handoff.tla", 3),
                                                 evidence("specs/Handoff.tla", 4)})}})}),
             0));
  script.push_back(
      answer(marker::kShell, {"trace", "REQ-DEMO-02", "--json"},
             report({requirement_with_stages(
                 "REQ-DEMO-02", {{"doc", stage({evidence("docs/install.md", 1)})},
                                 {"impl", stage({evidence("installer/install.ps1", 1),
                                                 evidence("installer/install.sh", 2)})},
                                 {"int", stage({evidence("tests/install_e2e.bash", 1)})}})}),
             0));
  script.push_back(answer(
      marker::kTypeScript, {"trace", "REQ-DEMO-01", "--json"},
      report({requirement_with_stages(
          "REQ-DEMO-01", {{"doc", stage({evidence("docs/demo.md", 1)})},
                          {"impl", stage({evidence("apps/server/src/foo.ts", 1)})},
                          {"unit", stage({evidence("apps/server/test/foo.test.ts", 1)})},
                          {"int", stage({evidence("apps/server/test/foo.integ.test.ts", 1)})}})}),
      0));

  script.push_back(
      answer(marker::kMapped, check_json,
             report({requirement_with_stages(
                 "REQ-DEMO-05", {{"doc", stage({evidence("docs/workflow.md", 1)})},
                                 {"impl", stage({evidence("workflows/preflight.dot", 1)})},
                                 {"unit", stage({evidence("app/FooTest.kt", 1)})}})}),
             0));
  script.push_back(answer(marker::kExcluded, check_json,
                          report({requirement_with_stages(
                              "REQ-DEMO-04", {{"doc", stage({evidence("docs/design.md", 1)})}})}),
                          0));

  script.push_back(manifest_error(
      "shell_like", "error: manifest_error: quillmark.toml:2:1: unknown family \"shell_like\"\n"));
  script.push_back(manifest_error(
      "REQ-MISSING",
      "error: manifest_error: quillmark.toml:6:1: group \"x\" lists undeclared \"REQ-MISSING\"\n"));

  Json functional = report({{{"id", "REQ-FR-LOGIN"}, {"type", "FR"}}});
  script.push_back(answer(marker::kType, {"check", "--type", "FR", "--json"}, functional, 0));
  // The finding goes with exit code 1, whereas the FR answer above exits with 0.
  Json non_functional =
      report({{{"id", "REQ-NFR-LATENCY"}, {"type", "NFR"}}}, missing_impl("REQ-NFR-LATENCY"));
  script.push_back(answer(marker::kType, {"check", "--type", "NFR", "--json"}, non_functional, 1));

  Json grouped = report({{{"id", "REQ-A-001"}}, {{"id", "REQ-B-001"}}});
  // The count must agree with the two requirements listed in the report.
  grouped["summary"] = {{"requirementCount", 2}};
  grouped["filter"] = {{"groups", {"phase-1"}}, {"effectiveIds", {"REQ-A-001", "REQ-B-001"}}};
  script.push_back(answer(marker::kGroup, {"check", "--group", "phase-1", "--json"}, grouped, 0));
  script.push_back(answer(marker::kGroup, {"check"}, nullptr, 1));

  // Only REQ-C-001 has a finding, yet that one is enough for exit code 1 although REQ-A-001 has
  // none.
  script.push_back(
      answer(marker::kGroup, {"check", "--ids", "REQ-A-001,REQ-C-001", "--json"},
             report({{{"id", "REQ-A-001"}}, {{"id", "REQ-C-001"}}}, missing_impl("REQ-C-001")), 1));
  Json listed = report({{{"id", "REQ-C-001"}}});
  // The effective ids join the two from phase-1 with the explicit REQ-C-001, giving three. The
  // requirements list holds just REQ-C-001, the one lacking an impl stage, so the two lists differ
  // on purpose.
  listed["filter"] = {{"effectiveIds", {"REQ-A-001", "REQ-B-001", "REQ-C-001"}}};
  script.push_back(
      answer(marker::kGroup,
             {"list", "--group", "phase-1", "--ids", "REQ-C-001", "--missing", "impl", "--json"},
             listed, 0));

  script.push_back(invalid_argument({"check", "--group", "does-not-exist"},
                                    "error: invalid argument: unknown group \"does-not-exist\"\n"));
  script.push_back(invalid_argument({"list", "--ids", "REQ-NOPE-1"},
                                    "error: invalid argument: unknown id \"REQ-NOPE-1\"\n"));
  return script;
}

}  // namespace suite::test
