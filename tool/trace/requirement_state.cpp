/*
 * Reduces a requirement's trace to the one state that reports show, ranks the states so that a
 * subtree can take its worst, and gives each its printed name. The checks in requirement_state run
 * in order of precedence: the first that holds decides.
 */
#include "tool/trace/requirement_state.h"

#include "tool/base/name_table.h"
#include "tool/trace/trace.h"

namespace tool {

namespace {

constexpr NameTable<RequirementState, kRequirementStates.size()> kStateNames = {{
    {RequirementState::kCovered, "covered"},
    {RequirementState::kMissing, "missing"},
    {RequirementState::kVerified, "verified"},
    {RequirementState::kFailed, "failed"},
    {RequirementState::kUnverified, "unverified"},
    {RequirementState::kObsolete, "obsolete"},
}};

// Lower is worse.
constexpr int rank(RequirementState state) {
  switch (state) {
    case RequirementState::kFailed:
      return 0;
    case RequirementState::kMissing:
      return 1;
    case RequirementState::kUnverified:
      return 2;
    case RequirementState::kCovered:
      return 3;
    case RequirementState::kVerified:
      return 4;
    // Ranks last, so worse_state returns it only when both of its arguments are obsolete.
    case RequirementState::kObsolete:
      break;
  }
  return 5;
}

}  // namespace

RequirementState requirement_state(const RequirementTrace& requirement) {
  if (requirement.requirement != nullptr && requirement.requirement->obsolete()) {
    return RequirementState::kObsolete;
  }
  const auto judged = requirement.state();
  // Without a judgement the optional is empty and unequal to kFailed, so the coverage check below
  // decides.
  if (judged == StageState::kFailed) {
    return RequirementState::kFailed;
  }
  if (!requirement.covered()) {
    return RequirementState::kMissing;
  }
  // Evidence is complete here, but no test result has judged it.
  if (!judged) {
    return RequirementState::kCovered;
  }
  return *judged == StageState::kUnverified ? RequirementState::kUnverified
                                            : RequirementState::kVerified;
}

RequirementState worse_state(RequirementState a, RequirementState b) {
  return rank(b) < rank(a) ? b : a;
}

std::string_view requirement_state_name(RequirementState state) {
  return name_in(kStateNames, state, "covered");
}

}  // namespace tool
