#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tool {

// The most edits a suggestion may be away from what was written.
inline constexpr std::size_t kMaxTypos = 2;

// The edit distance of `a` and `b`, or kMaxTypos + 1 for anything further; `row` is scratch
// space kept between calls.
std::size_t bounded_distance(std::string_view a, std::string_view b, std::vector<std::size_t>& row);

// The name of `names` that `wanted` was probably meant to be: one equal to it but for ASCII
// case, else the first fewest edits away, at most kMaxTypos and fewer than half the name's
// length; "" when none is near. For the short lists of the command line and the manifest:
// commands, options, groups, types, stages.
std::string nearest_name(std::string_view wanted, const std::vector<std::string>& names);

}  // namespace tool
