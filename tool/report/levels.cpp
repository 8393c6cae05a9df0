/*
 * Groups the requirements in scope by level and type in a sorted map and counts them there, then
 * moves the rows into a vector in key order.
 */
#include "tool/report/levels.h"

#include <map>
#include <utility>

#include "tool/trace/hierarchy.h"

namespace tool {

std::vector<LevelCoverage> coverage_by_level(const Report& report) {
  std::map<std::pair<std::size_t, std::string>, LevelCoverage> rows;
  for (const RequirementTrace& traced : report.trace.requirements) {
    const Standing* standing = standing_of(report.trace, report.manifest, *traced.requirement);
    if (standing == nullptr || standing->own == RequirementState::kObsolete) {
      continue;
    }
    const std::string type = traced.requirement->type.value_or("");
    // The first requirement of a pair creates its row with zero counts. Keys sort as (1, ""), (1,
    // "a"), (2, ""), which is the promised order.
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
