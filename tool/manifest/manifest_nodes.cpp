/*
 * Checks single nodes of a parsed TOML tree for the table readers, which pass each node with a
 * phrase naming it. A node of the expected type comes back as a reference into the tree, or by
 * value for a boolean; any other goes through fail_type and fail, which add the node's place and
 * throw. A reader can therefore use each result without testing it. The only state is the file
 * name, which goes into each position.
 */
#include "tool/manifest/manifest_nodes.h"

#include <algorithm>

#include <fmt/format.h>

namespace tool {

namespace {

// The article is part of each phrase, so that fail_type can set it into its sentence: an integer
// where a string is expected gives "must be a string, not an integer".
std::string_view toml_type_name(toml::node_type type) {
  switch (type) {
    case toml::node_type::table:
      return "a table";
    case toml::node_type::array:
      return "an array";
    case toml::node_type::string:
      return "a string";
    case toml::node_type::integer:
      return "an integer";
    case toml::node_type::floating_point:
      return "a floating-point number";
    case toml::node_type::boolean:
      return "a boolean";
    case toml::node_type::date:
      return "a date";
    case toml::node_type::time:
      return "a time";
    case toml::node_type::date_time:
      return "a date-time";
    case toml::node_type::none:
      break;
  }
  return "nothing";
}

}  // namespace

SourcePosition ManifestNodes::position(const toml::source_region& where) const {
  return {file_name_, where.begin.line, where.begin.column};
}

void ManifestNodes::fail(const toml::source_region& where, const std::string& message) const {
  throw ManifestError(position(where), message);
}

void ManifestNodes::fail_at(std::size_t line, std::size_t column,
                            const std::string& message) const {
  throw ManifestError({file_name_, line, column}, message);
}

void ManifestNodes::fail_type(const toml::node& node, std::string_view what,
                              std::string_view expected) const {
  fail(node.source(),
       fmt::format("{} must be {}, not {}", what, expected, toml_type_name(node.type())));
}

const toml::table& ManifestNodes::table_at(const toml::node& node, std::string_view what) const {
  if (const toml::table* table = node.as_table()) {
    return *table;
  }
  // fail_type is [[noreturn]], so this path needs no return; the same holds for the three readers
  // below.
  fail_type(node, what, "a table");
}

const toml::array& ManifestNodes::array_at(const toml::node& node, std::string_view what) const {
  if (const toml::array* array = node.as_array()) {
    return *array;
  }
  fail_type(node, what, "an array");
}

const std::string& ManifestNodes::string_at(const toml::node& node, std::string_view what) const {
  if (const auto* value = node.as_string()) {
    return value->get();
  }
  fail_type(node, what, "a string");
}

bool ManifestNodes::bool_at(const toml::node& node, std::string_view what) const {
  if (const auto* value = node.as_boolean()) {
    return value->get();
  }
  fail_type(node, what, "a boolean (true or false)");
}

void ManifestNodes::check_keys(const toml::table& table,
                               std::initializer_list<std::string_view> known,
                               std::string_view where) const {
  for (const auto& [key, value] : table) {
    // The table's keys come sorted, so of several unknown keys the first by name is reported, not
    // the first in the file.
    if (std::find(known.begin(), known.end(), key.str()) == known.end()) {
      fail(key.source(), fmt::format("unknown key \"{}\" in {} (known keys: {})", key.str(), where,
                                     fmt::join(known, ", ")));
    }
  }
}

std::vector<std::pair<const toml::key*, const toml::node*>> ManifestNodes::in_written_order(
    const toml::table& table) {
  std::vector<std::pair<const toml::key*, const toml::node*>> entries;
  for (const auto& [key, value] : table) {
    // These are the addresses of the table's own key and node, so the result is valid only while
    // the table lives and keeps its entries.
    entries.emplace_back(&key, &value);
  }
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    const toml::source_position& left = a.first->source().begin;
    const toml::source_position& right = b.first->source().begin;
    // The column decides between keys on one line, as in `{ b = 1, a = 2 }`, where b comes first.
    return left.line != right.line ? left.line < right.line : left.column < right.column;
  });
  return entries;
}

}  // namespace tool
