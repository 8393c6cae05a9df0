// The report forms of a small project traced across three levels, byte for byte, against
// the model-*.txt, .json, .sarif, .html and .md files in tests/tool/report/golden/: two system
// requirements, the software requirements that refine them (one obsolete, whose tag a
// failing test holds, and one that names no parent), the code and the unit tests under
// those, and a results file in which one test failed and one was skipped.
//
// The manifest's model (statements, attributes, parents, the types' rules) is set on the
// parsed manifest as its reader fills it, and the run is made in this process from the scan
// to the report. UPDATE_GOLDEN=1 writes the files anew, as for report_forms_golden_test.cpp.
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/tool/golden_files.h"

#include "tests/tool/model_links.h"
#include "tests/tool/scratch.h"
#include "tool/report/report.h"
#include "tool/results/test_results.h"
#include "tool/results/test_run.h"
#include "tool/scan/read_manifest.h"
#include "tool/scan/roots.h"
#include "tool/scan/scan.h"
#include "tool/trace/verify.h"

namespace tool {
namespace {

struct ProjectFile {
  std::string_view path;
  std::string_view text;
};

constexpr ProjectFile kProject[] = {
    {"quillmark.toml",
     "[scan]\n"
     "roots = [\"docs\", \"src\", \"tests\"]\n"
     "\n"
     "[types]\n"
     "SYS = { description = \"System\" }\n"
     "SW = { description = \"Software\" }\n"
     "\n"
     "[[requirements]]\n"
     "id = \"SYS-001\"\n"
     "title = \"Keep the tank from overflowing\"\n"
     "type = \"SYS\"\n"
     "required_stages = [\"doc\"]\n"
     "\n"
     "[[requirements]]\n"
     "id = \"SYS-002\"\n"
     "title = \"Log every alarm\"\n"
     "type = \"SYS\"\n"
     "required_stages = [\"doc\"]\n"
     "\n"
     "[[requirements]]\n"
     "id = \"SW-001\"\n"
     "title = \"Read the level sensor\"\n"
     "type = \"SW\"\n"
     "required_stages = [\"impl\", \"unit\"]\n"
     "\n"
     "[[requirements]]\n"
     "id = \"SW-002\"\n"
     "title = \"Close the inlet valve when full\"\n"
     "type = \"SW\"\n"
     "required_stages = [\"impl\", \"unit\"]\n"
     "\n"
     "[[requirements]]\n"
     "id = \"SW-003\"\n"
     "title = \"Drive the old pump\"\n"
     "type = \"SW\"\n"
     "required_stages = [\"impl\"]\n"
     "\n"
     "[[requirements]]\n"
     "id = \"SW-004\"\n"
     "title = \"Show the level on the panel\"\n"
     "type = \"SW\"\n"
     "required_stages = [\"impl\", \"unit\"]\n"},
    {"docs/system.md", "# System\n\n<!-- [doc->SYS-001] -->\n<!-- [doc->SYS-002] -->\n"},
    {"src/tank.cpp",
     "// [impl->SW-001]\nint level() { return 3; }\n\n// [impl->SW-002]\nvoid close() {}\n\n"
     "// [impl->SW-004]\nvoid show() {}\n"},
    {"tests/tank_test.cpp",
     "TEST_CASE(\"reads the level\") {\n"
     "  // [unit->SW-001]\n"
     "}\n"
     "TEST_CASE(\"closes when full\") {\n"
     "  // [unit->SW-002]\n"
     "  // [unit->SW-003]\n"
     "}\n"
     "TEST_CASE(\"shows the level\") {\n"
     "  // [unit->SW-004]\n"
     "}\n"},
};

constexpr std::string_view kResults =
    "<?xml version=\"1.0\"?>\n<testsuites><testsuite name=\"tank\">"
    "<testcase classname=\"tank\" name=\"reads the level\"/>"
    "<testcase classname=\"tank\" name=\"closes when full\"><failure message=\"valve still "
    "open\"/></testcase>"
    "<testcase classname=\"tank\" name=\"shows the level\"><skipped/></testcase>"
    "</testsuite></testsuites>\n";

void add_model(Manifest& manifest) {
  tool_test::apply_model(
      manifest,
      {{"SYS-001",
        {},
        "approved",
        false,
        "The system shall keep the water below the tank's rim\nwhile the inlet is open.\n",
        "An overflow floods the pump room.",
        {{"asil", "C"}}},
       {"SYS-002", {}, "draft"},
       {"SW-001", {"SYS-001"}, "approved"},
       {"SW-002", {"SYS-001"}, "approved", false, "Close the inlet valve at 95% full."},
       {"SW-003", {"SYS-002"}, "obsolete"}},
      {{"SYS", {}, {"SW"}}, {"SW", {"SYS"}}});
}

struct Form {
  ReportKind kind;
  std::vector<std::string> ids;
  ReportFormat format;
  std::string_view golden;
};

class ModelForms : public testing::Test {
 protected:
  void SetUp() override {
    for (const ProjectFile& file : kProject) {
      scratch_.write(std::string(kProjectName) + "/" + std::string(file.path), file.text);
    }
  }

  // The report of the command `form` names, judged by kResults, as the tool writes it.
  std::string report(const Form& form) const {
    const ProjectFiles project(scratch_.path() / kProjectName);
    Manifest manifest = read_manifest(project);
    add_model(manifest);
    const ScanResult scan = scan_project(project, manifest, resolve_roots(project, manifest));
    const Scope scope = resolve_scope(manifest, {{}, form.ids, {}});
    Trace trace = build_trace(manifest, scope, scan);
    TestRun run;
    add_to_run(run, parse_results(std::string(kResults), "results.xml"));
    run.files = 1;
    verify_trace(trace, std::move(run), scan, manifest, project);
    ReportRequest request;
    request.kind = form.kind;
    const Report report{request, manifest, scope, trace, std::string(kProjectName), nullptr};
    std::ostringstream out;
    write_report(out, report, form.format);
    return out.str();
  }

  static constexpr std::string_view kProjectName = "tank";
  tool_test::ScratchDir scratch_;
};

TEST_F(ModelForms, EachFormIsItsGoldenFileByteForByte) {
  const Form kForms[] = {
      {ReportKind::kCheck, {}, ReportFormat::kText, "model-check.txt"},
      {ReportKind::kTrace, {"SYS-001"}, ReportFormat::kText, "model-trace.txt"},
      {ReportKind::kCheck, {}, ReportFormat::kJson, "model-check.json"},
      {ReportKind::kCheck, {}, ReportFormat::kSarif, "model-check.sarif"},
      {ReportKind::kCheck, {}, ReportFormat::kHtml, "model-check.html"},
      {ReportKind::kCheck, {}, ReportFormat::kMarkdown, "model-check.md"},
  };
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.golden);
    tool_test::expect_golden(REPORT_GOLDEN_DIR, form.golden, report(form));
  }
}

}  // namespace
}  // namespace tool
