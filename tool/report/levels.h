#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tool/report/report.h"

namespace tool {

// One row of the coverage per level: the requirements in scope of one level and type.
struct LevelCoverage {
  std::size_t level = 1;
  // Empty for the requirements without a type.
  std::string type;
  std::size_t requirements = 0;
  // Those whose own state counts_as_covered().
  std::size_t covered = 0;
  // Those covered in depth (Standing::deep_covered): every required stage of theirs and of
  // every requirement under them has evidence.
  std::size_t deep_covered = 0;
};

// By level, then by type name (no type first); empty without the hierarchy. An obsolete
// requirement counts in none: it is listed, never judged.
std::vector<LevelCoverage> coverage_by_level(const Report& report);

}  // namespace tool
