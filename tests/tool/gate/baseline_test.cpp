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
  const std::vector<Finding> read = read_baseline(scratch.path() / "baseline.json", StageTable());
  ASSERT_EQ(kFindingCodes.size(), read.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(finding_code_name(kFindingCodes[i]), finding_code_name(read[i].code));
  }
}

// The golden JSON report of a project traced across levels, with test results, read as a
// baseline: the members the requirement model adds are no obstacle.
TEST(Baseline, AReportOfTheRequirementModelIsABaseline) {
  const std::vector<Finding> read =
      read_baseline(std::string(REPORT_GOLDEN_DIR) + "/model-check.json", StageTable());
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
// as it was cannot have made one, so --changed-since leaves it out; a missing stamp or a
// review not current comes of its own file. A missing stage, a failed test and an unverified
// stage come of the whole tree (a change to the code fails a test in a file it left alone),
// and a suspect link of a change to its requirement, so they always stay.
TEST(Baseline, ChangedSinceLeavesOutOnlyWhatAChangeToItsFileBrings) {
  struct Row {
    FindingCode code;
    std::string_view path;
    bool kept_when_unchanged;
  };

  constexpr Row kRows[] = {
      {FindingCode::kMissingStage, "quillmark.toml", true},
      {FindingCode::kMalformedTag, "src/a.rs", false},
      {FindingCode::kUnknownRequirement, "src/a.rs", false},
      {FindingCode::kUnreadablePath, "src/a.rs", false},
      {FindingCode::kFailedEvidence, "tests/a_test.cpp", true},
      {FindingCode::kUnverifiedStage, "quillmark.toml", true},
      {FindingCode::kMissingParent, "quillmark.toml", false},
      {FindingCode::kMissingChild, "quillmark.toml", false},
      {FindingCode::kSuspectLink, "src/a.rs", true},
      {FindingCode::kUnstampedLink, "src/a.rs", false},
      {FindingCode::kUnreviewed, "quillmark.toml", false},
  };
  static_assert(std::size(kRows) == kFindingCodes.size());
  for (const Row& row : kRows) {
    SCOPED_TRACE(finding_code_name(row.code));
    for (const std::string_view changed : {std::string_view("src/other.rs"), row.path}) {
      Trace trace;
      trace.findings = {about(row.code, std::string(row.path), 9)};
      GateRequest request;
      request.changed = std::set<std::string, std::less<>>{std::string(changed)};
      const GateOutcome outcome = apply_gate(trace, request);
      const bool kept = changed == row.path || row.kept_when_unchanged;
      EXPECT_EQ(kept ? 1U : 0U, trace.findings.size()) << "changed: " << changed;
      EXPECT_EQ(kept ? 0U : 1U, outcome.outside_change);
    }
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
