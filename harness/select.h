#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "harness/case.h"

namespace harness {

// The command line's rules for picking cases.
struct SelectionRules {
  // A case is kept when its name contains at least one filter; none keeps every case.
  std::vector<std::string> filters = {};
  // A case is dropped when its name contains one of these texts.
  std::vector<std::string> skip = {};
  // Filters and skip texts must equal the whole name instead of a part of it.
  bool exact = false;
  // --ignored: run only ignored cases. A registry entry is never ignored, so this
  // keeps none.
  bool only_ignored = false;
};

// The cases a run takes.
struct Selection {
  // In ascending byte order of their names, the order in which they start.
  std::vector<Case> cases;
  // How many the filters and skip texts removed.
  std::size_t filtered_out = 0;
};

// Applies `rules` to `registry`. Matching is case-sensitive.
Selection select_cases(std::span<const Case> registry, const SelectionRules& rules);

}  // namespace harness
