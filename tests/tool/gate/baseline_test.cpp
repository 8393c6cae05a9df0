// How --baseline and --changed-since treat each kind of finding, in this process.
#include "tool/gate/baseline.h"

#include <fstream>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/tool/scratch.h"

namespace tool {
namespace {

// A baseline of a run with test results and the requirement model holds every code; each
// reads back as the code it names.
TEST(Baseline, ReadsBackEveryFindingCodeAReportWrites) {
  const tool_test::ScratchDir scratch;
  std::string findings;
  for (const FindingCode code : kFindingCodes) {
    findings += fmt::format(
        "{}{{\"code\": \"{}\", \"requirementId\": \"SW-1\", \"path\": \"quillmark.toml\", "
        "\"line\": 3, \"message\": \"m\"}}",
        findings.empty() ? "" : ", ", finding_code_name(code));
  }
  scratch.write("baseline.json", "{\"findings\": [" + findings + "]}");
  const std::vector<Finding> read = read_baseline(scratch.path() / "baseline.json");
  ASSERT_EQ(kFindingCodes.size(), read.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(finding_code_name(kFindingCodes[i]), finding_code_name(read[i].code));
  }
}

// The golden JSON report of a project traced across levels, with test results, read as a
// baseline: the members the requirement model adds are no obstacle.
TEST(Baseline, AReportOfTheRequirementModelIsABaseline) {
  const std::vector<Finding> read =
      read_baseline(std::string(REPORT_GOLDEN_DIR) + "/model-check.json");
  std::vector<std::string> codes;
  for (const Finding& finding : read) {
    codes.emplace_back(finding_code_name(finding.code));
  }
  EXPECT_EQ((std::vector<std::string>{"missing_child", "unverified_stage", "missing_parent",
                                      "failed_evidence"}),
            codes);
}

Finding about(FindingCode code, std::string path, std::size_t line) {
  return {code, "SW-1", std::nullopt, std::move(path), line, 6, "m"};
}

// A missing parent or child comes of the manifest alone: a change that leaves quillmark.toml
// as it was cannot have made one, so --changed-since leaves it out, while a missing stage,
// which any file's change may cause, always stays.
TEST(Baseline, AMissingParentOrChildIsAFindingAboutTheManifest) {
  struct Row {
    std::string_view changed;
    std::vector<FindingCode> kept;
  };

  const Row kRows[] = {
      {"src/a.rs", {FindingCode::kMissingStage, FindingCode::kMalformedTag}},
      {"quillmark.toml", {FindingCode::kMissingStage, FindingCode::kMissingParent}}};
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.changed);
    Trace trace;
    trace.findings = {about(FindingCode::kMissingStage, "quillmark.toml", 9),
                      about(FindingCode::kMissingParent, "quillmark.toml", 9),
                      about(FindingCode::kMalformedTag, "src/a.rs", 1)};
    GateRequest request;
    request.changed = std::set<std::string, std::less<>>{std::string(row.changed)};
    const GateOutcome outcome = apply_gate(trace, request);
    std::vector<FindingCode> kept;
    for (const Finding& finding : trace.findings) {
      kept.push_back(finding.code);
    }
    EXPECT_EQ(row.kept, kept);
    EXPECT_EQ(1U, outcome.outside_change);
  }
}

TEST(Baseline, AKnownMissingChildStaysKnownWhenItsLineMoves) {
  Trace trace;
  trace.findings = {about(FindingCode::kMissingChild, "quillmark.toml", 40),
                    about(FindingCode::kMissingParent, "quillmark.toml", 40)};
  GateRequest request;
  request.baseline = {about(FindingCode::kMissingChild, "quillmark.toml", 12)};
  const GateOutcome outcome = apply_gate(trace, request);
  EXPECT_EQ(1U, outcome.known);
  ASSERT_EQ(1U, trace.findings.size());
  EXPECT_EQ(FindingCode::kMissingParent, trace.findings[0].code);
}

}  // namespace
}  // namespace tool
