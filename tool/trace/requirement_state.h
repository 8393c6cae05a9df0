#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace tool {

struct RequirementTrace;

// What every report form says of one requirement, in one word. Each requirement has exactly
// one, so that figures by state add up to the requirements in scope. kObsolete is that of a
// requirement whose status is "obsolete": listed, never judged.
enum class RequirementState { kCovered, kMissing, kVerified, kFailed, kUnverified, kObsolete };

// In the order the reports list them.
inline constexpr std::array kRequirementStates = {
    RequirementState::kCovered, RequirementState::kMissing,    RequirementState::kVerified,
    RequirementState::kFailed,  RequirementState::kUnverified, RequirementState::kObsolete};

// The states a report's figures show: "obsolete" only for a manifest that uses the
// requirement model (Manifest::uses_model), so that a report without it stays as it was.
constexpr std::span<const RequirementState> reported_states(bool uses_model) {
  return std::span<const RequirementState>(kRequirementStates)
      .first(kRequirementStates.size() - (uses_model ? 0 : 1));
}

// Figures by state are arrays indexed by the state's value.
static_assert([] {
  for (std::size_t i = 0; i < kRequirementStates.size(); ++i) {
    if (static_cast<std::size_t>(kRequirementStates[i]) != i) {
      return false;
    }
  }
  return true;
}());

// kObsolete for an obsolete requirement, whatever its evidence; else kFailed when a test that
// carries its evidence failed, whatever else it lacks (a failing test is the first thing to fix);
// else kMissing when a required stage has no evidence; else, with test results and a judged stage,
// kUnverified when a required unit or int stage has no passing test, kVerified when none failed and
// every required one passed; else kCovered.
RequirementState requirement_state(const RequirementTrace& requirement);

// "covered", "missing", "verified", "failed", "unverified" or "obsolete".
std::string_view requirement_state_name(RequirementState state);

// Covered and verified requirements are those no finding is about: the others are not
// counted as covered in any form. An obsolete one is neither covered nor failing.
constexpr bool counts_as_covered(RequirementState state) {
  return state == RequirementState::kCovered || state == RequirementState::kVerified;
}

// The worse of two states of requirements, as a subtree's state is its worst, worst first:
// failed, missing, unverified, covered, verified. Obsolete ones are never rolled up.
RequirementState worse_state(RequirementState a, RequirementState b);

}  // namespace tool
