#include "tool/base/nearest_name.h"

#include <algorithm>

#include "tool/base/ascii_case.h"

namespace tool {

std::size_t bounded_distance(std::string_view a, std::string_view b,
                             std::vector<std::size_t>& row) {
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

std::string nearest_name(std::string_view wanted, const std::vector<std::string>& names) {
  std::vector<std::size_t> row;
  const std::string* best = nullptr;
  std::size_t best_distance = kMaxTypos + 1;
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
