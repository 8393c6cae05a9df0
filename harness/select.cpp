/*
 * Picks the cases of a run by name: each registry entry is either kept or counted as filtered out,
 * then the kept ones are sorted.
 */
#include "harness/select.h"

#include <algorithm>
#include <string_view>

namespace harness {

namespace {

bool matches(std::string_view name, std::string_view text, bool exact) {
  return exact ? name == text : name.find(text) != std::string_view::npos;
}

// False for an empty list, so having no skip texts drops nothing, while the caller must treat an
// empty filter list apart.
bool matches_any(std::string_view name, const std::vector<std::string>& texts, bool exact) {
  return std::ranges::any_of(texts,
                             [&](const std::string& text) { return matches(name, text, exact); });
}

}  // namespace

Selection select_cases(std::span<const Case> registry, const SelectionRules& rules) {
  Selection selection;
  for (const Case& entry : registry) {
    const bool wanted =
        rules.filters.empty() || matches_any(entry.name, rules.filters, rules.exact);
    // A skip text wins over a filter that matches the same name.
    if (wanted && !matches_any(entry.name, rules.skip, rules.exact)) {
      selection.cases.push_back(entry);
    } else {
      ++selection.filtered_out;
    }
  }
  // Ignored cases are not filtered out: they leave the run but not the count.
  if (rules.only_ignored) {
    selection.cases.clear();
  }
  // Stable, so cases of equal name keep their registry order.
  std::ranges::stable_sort(selection.cases, {}, &Case::name);
  return selection;
}

}  // namespace harness
