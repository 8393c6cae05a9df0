/*
 * Converts byte counts from and to text through one table of binary units. Parsing reads the
 * digits and takes all that follows as the unit; formatting tries the units from the largest down
 * and falls back to plain bytes.
 */
#include "tool/base/byte_size.h"

#include <array>
#include <charconv>

#include <fmt/format.h>

namespace tool {

namespace {

struct Unit {
  std::string_view name;
  std::string_view short_name;
  int shift;
};

// Largest first, as format_byte_size picks the first that divides.
constexpr std::array<Unit, 3> kUnits = {{{"GiB", "G", 30}, {"MiB", "M", 20}, {"KiB", "K", 10}}};

// Past this a size is no limit anyone means, and doubling it while reading would overflow.
constexpr std::uint64_t kLargest = std::uint64_t{1} << 62;

}  // namespace

std::optional<std::uint64_t> parse_byte_size(std::string_view text) {
  std::uint64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end == text.data()) {
    return std::nullopt;
  }
  // The whole rest must equal a unit name, case included, so "64 KiB" with a space is refused.
  const std::string_view suffix(end, static_cast<std::size_t>(text.data() + text.size() - end));
  int shift = 0;
  if (!suffix.empty()) {
    const Unit* unit = nullptr;
    for (const Unit& candidate : kUnits) {
      if (suffix == candidate.name || suffix == candidate.short_name) {
        unit = &candidate;
      }
    }
    if (unit == nullptr) {
      return std::nullopt;
    }
    shift = unit->shift;
  }
  // Comparing before shifting keeps the shift from overflowing: for GiB the bound is 2^62 >> 30 =
  // 2^32.
  if (number == 0 || number >= (kLargest >> shift)) {
    return std::nullopt;
  }
  return number << shift;
}

std::string format_byte_size(std::uint64_t size) {
  for (const Unit& unit : kUnits) {
    const std::uint64_t one = std::uint64_t{1} << unit.shift;
    // Zero is divisible by every unit, so the first test leaves it to "0 bytes".
    if (size >= one && size % one == 0) {
      return fmt::format("{} {}", size / one, unit.name);
    }
  }
  return fmt::format("{} {}", size, size == 1 ? "byte" : "bytes");
}

}  // namespace tool
