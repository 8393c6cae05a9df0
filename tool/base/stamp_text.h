#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace tool {

// The fewest hex digits a stamp (a prefix of a requirement's fingerprint, "3f2a9c") may
// have, and the most.
inline constexpr std::size_t kShortestStamp = 6;
inline constexpr std::size_t kLongestStamp = 32;

// 6 to 32 lowercase hex digits: what a tag's "@3f2a9c", a refines entry's stamp and
// `reviewed` may hold.
constexpr bool is_stamp_text(std::string_view text) {
  return text.size() >= kShortestStamp && text.size() <= kLongestStamp &&
         std::all_of(text.begin(), text.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace tool
