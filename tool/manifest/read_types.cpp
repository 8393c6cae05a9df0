/*
 * Reads [types] into the manifest's list of requirement types, with the types each one refines or
 * is refined by. It takes two passes: the first collects all names, the second reads the entries
 * and checks their links against those names, so a type may refer to one that comes later. A link
 * is stored only on the type that states it; the other side is not filled in.
 */
#include <algorithm>

#include <fmt/format.h>

#include "tool/base/nearest_name.h"
#include "tool/manifest/manifest_tables.h"

namespace tool {

namespace {

// `refines` or `refined_by` of a type: declared type names, each checked once all are known.
std::vector<std::string> read_levels(const ManifestNodes& nodes, const toml::table& table,
                                     std::string_view key, std::string_view type,
                                     const std::vector<std::string>& declared) {
  std::vector<std::string> levels;
  const toml::node* node = table.get(key);
  if (node == nullptr) {
    return levels;
  }
  const std::string what = fmt::format("\"{}\" of type \"{}\"", key, type);
  for (const toml::node& element : nodes.array_at(*node, what)) {
    const std::string& name = nodes.string_at(element, fmt::format("each entry of {}", what));
    if (std::find(declared.begin(), declared.end(), name) == declared.end()) {
      // An empty result means that no declared name is close enough to suggest, and the message
      // then lists them all.
      const std::string nearest = nearest_name(name, declared);
      nodes.fail(element.source(),
                 fmt::format("{} names undeclared type \"{}\"{}", what, name,
                             nearest.empty()
                                 ? fmt::format(" (declared types: {})", fmt::join(declared, ", "))
                                 : fmt::format("; did you mean \"{}\"?", nearest)));
    }
    // Repeats are dropped and the order of first mention is kept: "a", "b", "a" becomes "a", "b".
    if (std::find(levels.begin(), levels.end(), name) == levels.end()) {
      levels.push_back(name);
    }
  }
  return levels;
}

}  // namespace

void read_types(const ManifestNodes& nodes, const toml::table& types, Manifest& manifest) {
  std::vector<std::string> names;
  for (const auto& [key, value] : types) {
    names.emplace_back(key.str());
  }
  std::vector<RequirementType> declared;
  for (const auto& [key, value] : types) {
    const std::string what = fmt::format("type \"{}\" in [types]", key.str());
    const auto& table = nodes.table_at(value, what);
    nodes.check_keys(table, {"description", "refines", "refined_by"}, what);
    std::string description;
    if (const toml::node* text = table.get("description")) {
      description = nodes.string_at(*text, fmt::format("the description of {}", what));
    }
    RequirementType type{std::string(key.str()), std::move(description), {}, {}};
    type.refines = read_levels(nodes, table, "refines", type.name, names);
    type.refined_by = read_levels(nodes, table, "refined_by", type.name, names);
    // The presence of a key decides, not its content: refines = [] turns the model on, a type with
    // only a description does not.
    if (table.contains("refines") || table.contains("refined_by")) {
      manifest.uses_model = true;
    }
    declared.push_back(std::move(type));
  }
  // Assigned even when [types] is empty. The optional is then set to an empty list, and any type a
  // requirement names counts as undeclared.
  manifest.types = std::move(declared);
}

}  // namespace tool
