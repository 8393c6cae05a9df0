#include "tool/trace/suggest.h"

#include <algorithm>

#include <fmt/format.h>

#include "tool/base/ascii_case.h"

namespace tool {

namespace {

// The edit distance of `a` and `b`, or kMaxTypos + 1 for anything further; `row` is scratch
// space kept between calls.
std::size_t bounded_distance(std::string_view a, std::string_view b,
                             std::vector<std::size_t>& row) {
  constexpr std::size_t kTooFar = IdSuggester::kMaxTypos + 1;
  // What the two share at either end costs nothing; ids often share a long prefix.
  const auto [a_left, b_left] = std::ranges::mismatch(a, b);
  const std::size_t prefix = static_cast<std::size_t>(a_left - a.begin());
  a.remove_prefix(prefix);
  b.remove_prefix(prefix);
  const auto [a_right, b_right] = std::mismatch(a.rbegin(), a.rend(), b.rbegin(), b.rend());
  const std::size_t suffix = static_cast<std::size_t>(a_right - a.rbegin());
  a.remove_suffix(suffix);
  b.remove_suffix(suffix);
  row.resize(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) {
    row[j] = j;
  }
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    std::size_t least = row[0];
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
      least = std::min(least, row[j]);
    }
    // A row never gets cheaper than the one before it, so once all of it is too far, so is
    // the end.
    if (least >= kTooFar) {
      return kTooFar;
    }
  }
  return std::min(row[b.size()], kTooFar);
}

}  // namespace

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

std::string nearest_name(std::string_view wanted, const std::vector<std::string>& names) {
  std::vector<std::size_t> row;
  const std::string* best = nullptr;
  std::size_t best_distance = IdSuggester::kMaxTypos + 1;
  for (const std::string& name : names) {
    if (equal_ignoring_ascii_case(wanted, name)) {
      return name;
    }
    const std::size_t distance = bounded_distance(wanted, name, row);
    // Short names are all near each other: "x" is no typo of "fr".
    if (distance < best_distance && distance * 2 < name.size()) {
      best = &name;
      best_distance = distance;
    }
  }
  return best == nullptr ? std::string() : *best;
}

}  // namespace tool
