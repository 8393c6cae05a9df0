#include "tool/manifest/manifest.h"

#include <algorithm>

#include <fmt/format.h>
#include <toml++/toml.h>

#include "tool/manifest/manifest_tables.h"

namespace tool {

const Requirement* Manifest::find_requirement(std::string_view id) const {
  const auto found = requirement_positions.find(id);
  return found == requirement_positions.end() ? nullptr : &requirements[found->second];
}

const Group* Manifest::find_group(std::string_view name) const {
  const auto found =
      std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.name == name; });
  return found == groups.end() ? nullptr : &*found;
}

Manifest parse_manifest(std::string_view text, std::string_view file_name) {
  const ManifestNodes nodes(file_name);
  toml::table root;
  try {
    root = toml::parse(text, file_name);
  } catch (const toml::parse_error& error) {
    nodes.fail(error.source(), fmt::format("invalid TOML: {}", error.description()));
  }
  nodes.check_keys(root, {"scan", "types", "requirements", "groups", "results"}, "the manifest");
  Manifest manifest;
  // Requirements are read before groups and after types whatever the file's order: a group
  // can only be checked against declared ids, a requirement against types.
  if (const toml::node* scan = root.get("scan")) {
    read_scan(nodes, nodes.table_at(*scan, "\"scan\""), manifest);
  }
  if (const toml::node* types = root.get("types")) {
    read_types(nodes, nodes.table_at(*types, "\"types\""), manifest);
  }
  if (const toml::node* requirements = root.get("requirements")) {
    read_requirements(nodes, nodes.array_at(*requirements, "\"requirements\""), manifest);
  }
  if (const toml::node* groups = root.get("groups")) {
    read_groups(nodes, nodes.array_at(*groups, "\"groups\""), manifest);
  }
  if (const toml::node* results = root.get("results")) {
    read_results(nodes, nodes.table_at(*results, "\"results\""), manifest);
  }
  return manifest;
}

}  // namespace tool
