#include "tool/trace/suggest.h"

#include <algorithm>

#include <fmt/format.h>

#include "tool/base/ascii_case.h"

namespace tool {

std::string IdSuggester::suggestion_for(const std::string& id) {
  const std::string& nearest = nearest_id(id);
  return nearest.empty() ? std::string() : fmt::format(" (did you mean \"{}\"?)", nearest);
}

const std::string& IdSuggester::nearest_id(const std::string& id) {
  auto found = suggestions_.find(id);
  if (found == suggestions_.end()) {
    found = suggestions_.emplace(id, find(id)).first;
  }
  return found->second;
}

std::string IdSuggester::find(std::string_view id) {
  // A lookup is made whole or not at all: one cut short could suggest a worse id.
  if (comparisons_left_ < manifest_.requirements.size()) {
    return {};
  }
  comparisons_left_ -= manifest_.requirements.size();
  const Requirement* best = nullptr;
  std::size_t best_distance = kMaxTypos + 1;
  for (const auto& requirement : manifest_.requirements) {
    // "req-a-001" for "REQ-A-001" is the likeliest slip of all, however many letters differ.
    if (equal_ignoring_ascii_case(id, requirement.id)) {
      return requirement.id;
    }
    const std::size_t longer = std::max(id.size(), requirement.id.size());
    if (longer - std::min(id.size(), requirement.id.size()) > kMaxTypos) {
      continue;
    }
    const std::size_t distance = bounded_distance(id, requirement.id, row_);
    if (distance < best_distance) {
      best = &requirement;
      best_distance = distance;
    }
  }
  return best == nullptr ? std::string() : best->id;
}

}  // namespace tool
