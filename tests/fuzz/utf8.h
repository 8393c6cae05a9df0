#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A second reading of UTF-8 for the fuzz targets to check against, decoding code points
// instead of looking bytes up in ranges as the code under test does.
namespace fuzz::utf8 {

// The length of the well-formed sequence that starts at `at`: 1 to 4, or 0 when the bytes
// there are not one (a stray or truncated byte, an overlong form, a surrogate, a code
// point past U+10FFFF).
std::size_t sequence_length(std::string_view bytes, std::size_t at);

// Whether all of `bytes` is well-formed UTF-8.
bool is_valid(std::string_view bytes);

// U+FFFD, the replacement character.
inline constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the maximal subpart at `at`, where sequence_length() is 0: the longest
// run of bytes there that some continuation would turn into a well-formed sequence, and
// at least 1. One U+FFFD replaces it.
std::size_t maximal_subpart(std::string_view bytes, std::size_t at);

// `code_point` (at most U+10FFFF) appended to `out` as UTF-8.
void append(std::string& out, char32_t code_point);

}  // namespace fuzz::utf8
