#include "tool/export/export_input.h"

#include <algorithm>

namespace tool {

ExportedStanding exported_standing(const ExportInput& input, const RequirementTrace& requirement) {
  const RequirementState own = requirement_state(requirement);
  const auto position = input.manifest.requirement_positions.find(requirement.requirement->id);
  if (input.trace.standings.empty() || position == input.manifest.requirement_positions.end() ||
      position->second >= input.trace.standings.size()) {
    return {own, own};
  }
  const Standing& standing = input.trace.standings[position->second];
  // An obsolete requirement is never rolled up: its subtree's state is no verdict on it.
  return {standing.own, own == RequirementState::kObsolete ? own : standing.deep_state};
}

std::optional<std::size_t> evidence_column(const ExportInput& input, const Evidence& evidence,
                                           Stage stage, std::string_view id) {
  const auto& files = input.scan.files;
  const auto file = std::lower_bound(
      files.begin(), files.end(), evidence.path,
      [](const FileScan& scanned, const std::string& path) { return scanned.path < path; });
  if (file == files.end() || file->path != evidence.path) {
    return std::nullopt;
  }
  for (const Tag& tag : file->tags) {
    if (tag.line == evidence.line && tag.stage == stage && tag.id == id) {
      return tag.column;
    }
  }
  return std::nullopt;
}

std::vector<std::string> groups_of(const Manifest& manifest, std::string_view id) {
  std::vector<std::string> names;
  for (const Group& group : manifest.groups) {
    if (std::find(group.requirements.begin(), group.requirements.end(), id) !=
        group.requirements.end()) {
      names.push_back(group.name);
    }
  }
  return names;
}

}  // namespace tool
