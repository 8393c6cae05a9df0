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
    const std::size_t distance = bounded_distance(id, requirement.id);
    if (distance < best_distance) {
      best = &requirement;
      best_distance = distance;
    }
  }
  return best == nullptr ? std::string() : best->id;
}

std::size_t IdSuggester::bounded_distance(std::string_view a, std::string_view b) {
  constexpr std::size_t kTooFar = kMaxTypos + 1;
  // What the two share at either end costs nothing; ids often share a long prefix.
  const auto [a_left, b_left] = std::ranges::mismatch(a, b);
  const std::size_t prefix = static_cast<std::size_t>(a_left - a.begin());
  a.remove_prefix(prefix);
  b.remove_prefix(prefix);
  const auto [a_right, b_right] = std::mismatch(a.rbegin(), a.rend(), b.rbegin(), b.rend());
  const std::size_t suffix = static_cast<std::size_t>(a_right - a.rbegin());
  a.remove_suffix(suffix);
  b.remove_suffix(suffix);
  row_.resize(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) {
    row_[j] = j;
  }
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row_[0];
    row_[0] = i;
    std::size_t row_least = row_[0];
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row_[j];
      row_[j] = std::min({row_[j] + 1, row_[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
      row_least = std::min(row_least, row_[j]);
    }
    // A row never gets cheaper than the one before it, so once all of it is too far, so is
    // the end.
    if (row_least >= kTooFar) {
      return kTooFar;
    }
  }
  return std::min(row_[b.size()], kTooFar);
}

}  // namespace tool
