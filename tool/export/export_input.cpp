#include "tool/export/export_input.h"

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

TagColumns::TagColumns(const ScanResult& scan) {
  for (const FileScan& file : scan.files) {
    for (const Tag& tag : file.tags) {
      // The first of the same tag on a line: where the line's evidence starts.
      columns_.try_emplace(Key{file.path, tag.line, tag.stage, tag.id}, tag.column);
    }
  }
}

std::optional<std::size_t> TagColumns::column(const Evidence& evidence, Stage stage,
                                              std::string_view id) const {
  const auto found = columns_.find(Key{evidence.path, evidence.line, stage, id});
  if (found == columns_.end()) {
    return std::nullopt;
  }
  return found->second;
}

std::map<std::string_view, std::vector<std::string_view>> groups_by_requirement(
    const Manifest& manifest) {
  std::map<std::string_view, std::vector<std::string_view>> groups;
  for (const Group& group : manifest.groups) {
    for (const std::string& id : group.requirements) {
      groups[id].push_back(group.name);
    }
  }
  return groups;
}

}  // namespace tool
