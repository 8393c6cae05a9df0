#include "tool/report/levels.h"

#include <map>
#include <utility>

namespace tool {

const Standing* standing_of(const Report& report, const Requirement& requirement) {
  const auto& standings = report.trace.standings;
  const auto found = report.manifest.requirement_positions.find(requirement.id);
  if (found == report.manifest.requirement_positions.end() || found->second >= standings.size()) {
    return nullptr;
  }
  return &standings[found->second];
}

std::vector<LevelCoverage> coverage_by_level(const Report& report) {
  std::map<std::pair<std::size_t, std::string>, LevelCoverage> rows;
  for (const RequirementTrace& traced : report.trace.requirements) {
    const Standing* standing = standing_of(report, *traced.requirement);
    if (standing == nullptr) {
      continue;
    }
    const std::string type = traced.requirement->type.value_or("");
    LevelCoverage& row = rows[{standing->level, type}];
    row.level = standing->level;
    row.type = type;
    ++row.requirements;
    row.covered += counts_as_covered(standing->own) ? 1U : 0U;
    row.deep_covered += standing->deep_covered ? 1U : 0U;
  }
  std::vector<LevelCoverage> ordered;
  ordered.reserve(rows.size());
  for (auto& [key, row] : rows) {
    ordered.push_back(std::move(row));
  }
  return ordered;
}

}  // namespace tool
