#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tool/base/nearest_name.h"
#include "tool/manifest/manifest.h"

namespace tool {

// Finds, for an undeclared id in a tag, the declared id it was probably meant to be: the
// first in the manifest that is fewest edits away, at most kMaxTypos. Each id is looked up
// once. A lookup compares it with every declared id, so lookups stop once they would pass
// kComparisonBudget comparisons in all: a project full of undeclared ids against a manifest
// of 100,000 requirements stays fast, and the ids looked up past that get no suggestion.
class IdSuggester {
 public:
  static constexpr std::size_t kMaxTypos = tool::kMaxTypos;
  static constexpr std::size_t kComparisonBudget = 5'000'000;

  explicit IdSuggester(const Manifest& manifest, std::size_t comparison_budget = kComparisonBudget)
      : manifest_(manifest), comparisons_left_(comparison_budget) {}

  // " (did you mean "REQ-LOGOUT"?)" when a declared id is near, otherwise "".
  std::string suggestion_for(const std::string& id);

  // The declared id that is near, "REQ-LOGOUT", otherwise "".
  const std::string& nearest_id(const std::string& id);

 private:
  std::string find(std::string_view id);

  const Manifest& manifest_;
  std::unordered_map<std::string, std::string> suggestions_;
  std::size_t comparisons_left_;
  std::vector<std::size_t> row_;
};

}  // namespace tool
