#include <fmt/format.h>

#include "tool/manifest/manifest_tables.h"

namespace tool {

void read_types(const ManifestNodes& nodes, const toml::table& types, Manifest& manifest) {
  std::vector<RequirementType> declared;
  for (const auto& [key, value] : types) {
    const std::string what = fmt::format("type \"{}\" in [types]", key.str());
    const auto& table = nodes.table_at(value, what);
    nodes.check_keys(table, {"description"}, what);
    std::string description;
    if (const toml::node* text = table.get("description")) {
      description = nodes.string_at(*text, fmt::format("the description of {}", what));
    }
    declared.push_back({std::string(key.str()), std::move(description), {}, {}});
  }
  manifest.types = std::move(declared);
}

}  // namespace tool
