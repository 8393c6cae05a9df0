#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <toml++/toml.h>

#include "tool/manifest/errors.h"

namespace tool {

// Typed access to the nodes of a parsed manifest. Each check throws ManifestError at the
// node that breaks it, so the user is sent to the line to fix.
class ManifestNodes {
 public:
  explicit ManifestNodes(std::string_view file_name) : file_name_(file_name) {}

  SourcePosition position(const toml::source_region& where) const;

  [[noreturn]] void fail(const toml::source_region& where, const std::string& message) const;

  // For a fault found once the TOML tree is read, at a place kept from it.
  [[noreturn]] void fail_at(std::size_t line, std::size_t column, const std::string& message) const;

  // "`what` must be `expected`, not a string".
  [[noreturn]] void fail_type(const toml::node& node, std::string_view what,
                              std::string_view expected) const;

  const toml::table& table_at(const toml::node& node, std::string_view what) const;
  const toml::array& array_at(const toml::node& node, std::string_view what) const;
  const std::string& string_at(const toml::node& node, std::string_view what) const;
  bool bool_at(const toml::node& node, std::string_view what) const;

  // A table's entries in the order the file writes them: toml++ keeps a table's keys sorted,
  // and the user's order is the one the reports keep.
  static std::vector<std::pair<const toml::key*, const toml::node*>> in_written_order(
      const toml::table& table);

  // Unknown keys are errors: a misspelt "required_stage" must not silently mean "none".
  void check_keys(const toml::table& table, std::initializer_list<std::string_view> known,
                  std::string_view where) const;

 private:
  std::string file_name_;
};

}  // namespace tool
