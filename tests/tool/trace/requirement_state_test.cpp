#include "tool/trace/requirement_state.h"

#include <optional>
#include <string_view>

#include <gtest/gtest.h>

#include "tool/trace/trace.h"

namespace tool {
namespace {

// A stage as a row gives it: required or not, with evidence or none, and the verdict of its
// tests when results judged it.
struct StageRow {
  bool required = false;
  bool evidence = false;
  std::optional<StageState> judged;
};

RequirementTrace traced(const Requirement& requirement, StageRow impl, StageRow unit) {
  RequirementTrace trace{&requirement, std::vector<StageCoverage>(StageTable::kBuiltInCount)};
  const auto set = [&](Stage stage, const StageRow& row) {
    StageCoverage& coverage = trace.stages[stage_index(stage)];
    coverage.required = row.required;
    if (row.evidence) {
      coverage.evidence.push_back({"src/a.rs", 1, std::nullopt, {}});
    }
    coverage.state = row.judged;
  };
  set(Stage::kImpl, impl);
  set(Stage::kUnit, unit);
  return trace;
}

TEST(RequirementState, OneWordForEachRequirement) {
  struct Row {
    std::string_view what;
    StageRow impl;
    StageRow unit;
    RequirementState state;
  };

  const Row kRows[] = {
      {"every required stage has evidence",
       {true, true, {}},
       {true, true, {}},
       RequirementState::kCovered},
      {"nothing is required", {}, {}, RequirementState::kCovered},
      {"a required stage lacks evidence",
       {true, true, {}},
       {true, false, {}},
       RequirementState::kMissing},
      {"its tests passed",
       {true, true, {}},
       {true, true, StageState::kVerified},
       RequirementState::kVerified},
      {"a test failed",
       {true, true, {}},
       {true, true, StageState::kFailed},
       RequirementState::kFailed},
      // The failing test is the first thing to fix, before the missing stage.
      {"a test failed and a stage is missing",
       {true, false, {}},
       {true, true, StageState::kFailed},
       RequirementState::kFailed},
      {"a test of a stage not required failed",
       {true, true, {}},
       {false, true, StageState::kFailed},
       RequirementState::kFailed},
      {"a required stage has no passing test",
       {true, true, {}},
       {true, true, StageState::kUnverified},
       RequirementState::kUnverified},
      {"a stage not required has no passing test",
       {true, true, {}},
       {false, true, StageState::kUnverified},
       RequirementState::kVerified},
      {"passing tests but a missing stage",
       {true, false, {}},
       {true, true, StageState::kVerified},
       RequirementState::kMissing},
      {"unverified and a missing stage",
       {true, false, {}},
       {true, true, StageState::kUnverified},
       RequirementState::kMissing},
  };
  Requirement requirement;
  requirement.id = "REQ-A-001";
  requirement.line = 1;
  requirement.column = 6;
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.what);
    const RequirementState state = requirement_state(traced(requirement, row.impl, row.unit));
    EXPECT_EQ(requirement_state_name(row.state), requirement_state_name(state));
  }
}

// An obsolete requirement is listed, never judged: neither a failed test nor a missing stage
// makes it anything but obsolete, which counts as covered nowhere.
TEST(RequirementState, AnObsoleteRequirementIsObsoleteWhateverItsEvidence) {
  Requirement requirement;
  requirement.id = "REQ-A-001";
  requirement.attributes = {{"status", "obsolete"}};
  const StageRow kUnits[] = {
      {true, true, StageState::kFailed}, {true, false, {}}, {true, true, StageState::kVerified}};
  for (const StageRow& unit : kUnits) {
    EXPECT_EQ(RequirementState::kObsolete, requirement_state(traced(requirement, {}, unit)));
  }
  EXPECT_FALSE(counts_as_covered(RequirementState::kObsolete));
  EXPECT_EQ("obsolete", requirement_state_name(RequirementState::kObsolete));
  // Reports without the model never name it.
  EXPECT_EQ(kRequirementStates.size() - 1, reported_states(false).size());
  EXPECT_EQ(RequirementState::kObsolete, reported_states(true).back());
}

}  // namespace
}  // namespace tool
