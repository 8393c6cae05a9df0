#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tool {

// One row of a table that names the values of an enum: the one place each name is written,
// read both ways.
template <class Enum>
struct NamedValue {
  Enum value;
  std::string_view name;
};

template <class Enum, std::size_t N>
using NameTable = std::array<NamedValue<Enum>, N>;

// The name of `value`, or `fallback` for a value the table lacks.
template <class Enum, std::size_t N>
constexpr std::string_view name_in(const NameTable<Enum, N>& table, Enum value,
                                   std::string_view fallback) {
  for (const auto& row : table) {
    if (row.value == value) {
      return row.name;
    }
  }
  return fallback;
}

// The value named `name` (case-sensitive), or nothing.
template <class Enum, std::size_t N>
constexpr std::optional<Enum> value_named(const NameTable<Enum, N>& table, std::string_view name) {
  for (const auto& row : table) {
    if (row.name == name) {
      return row.value;
    }
  }
  return std::nullopt;
}

// "a, b, c" in table order, for messages.
template <class Enum, std::size_t N>
std::string names_in(const NameTable<Enum, N>& table) {
  std::string names;
  for (const auto& row : table) {
    names += names.empty() ? "" : ", ";
    names += row.name;
  }
  return names;
}

}  // namespace tool
