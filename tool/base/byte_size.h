#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tool {

// A size in bytes as people write it: "4096", or a whole number of KiB, MiB or GiB ("64KiB",
// "256MiB", "1GiB"; "K", "M" and "G" mean the same, always counted by 1024). Nothing for
// anything else, zero and sizes from 2^62 on included.
std::optional<std::uint64_t> parse_byte_size(std::string_view text);

// "256 MiB", "1 GiB", "1500 bytes": in the largest unit that divides the size.
std::string format_byte_size(std::uint64_t size);

}  // namespace tool
