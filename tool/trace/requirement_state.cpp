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
}};

}  // namespace

RequirementState requirement_state(const RequirementTrace& requirement) {
  const auto judged = requirement.state();
  if (judged == StageState::kFailed) {
    return RequirementState::kFailed;
  }
  if (!requirement.covered()) {
    return RequirementState::kMissing;
  }
  if (!judged) {
    return RequirementState::kCovered;
  }
  return *judged == StageState::kUnverified ? RequirementState::kUnverified
                                            : RequirementState::kVerified;
}

std::string_view requirement_state_name(RequirementState state) {
  return name_in(kStateNames, state, "covered");
}

}  // namespace tool
