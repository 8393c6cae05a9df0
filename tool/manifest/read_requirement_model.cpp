#include <algorithm>
#include <string_view>
#include <unordered_set>

#include <fmt/format.h>

#include "tool/base/nearest_name.h"
#include "tool/manifest/manifest_tables.h"
#include "tool/manifest/requirement_keys.h"

namespace tool {

namespace {

// A did-you-mean when a name is near, else the names to choose from, after `what`.
std::string with_choices(std::string_view what, std::string_view wanted, std::string_view kind,
                         const std::vector<std::string>& names) {
  const std::string nearest = nearest_name(wanted, names);
  if (!nearest.empty()) {
    return fmt::format("{}; did you mean \"{}\"? ({}: {})", what, nearest, kind,
                       fmt::join(names, ", "));
  }
  return fmt::format("{} ({}: {})", what, kind, fmt::join(names, ", "));
}

void read_attribute_values(const ManifestNodes& nodes, const toml::table& table,
                           const Manifest& manifest, Requirement& requirement) {
  for (const AttributeDefinition& definition : manifest.attributes) {
    const toml::node* node = table.get(definition.name);
    if (node == nullptr) {
      continue;
    }
    const std::string& value = nodes.string_at(*node, fmt::format("\"{}\"", definition.name));
    if (definition.values && std::find(definition.values->begin(), definition.values->end(),
                                       value) == definition.values->end()) {
      nodes.fail(node->source(),
                 with_choices(fmt::format("requirement \"{}\" sets \"{}\" to \"{}\", which it "
                                          "does not allow",
                                          requirement.id, definition.name, value),
                              value, "allowed values", *definition.values));
    }
    requirement.attributes.push_back({definition.name, value});
  }
}

void read_parents(const ManifestNodes& nodes, const toml::node& node, Requirement& requirement) {
  // The views point into the TOML tree, which outlives this call.
  std::unordered_set<std::string_view> listed;
  for (const toml::node& element : nodes.array_at(node, "\"refines\"")) {
    const std::string& id = nodes.string_at(element, "each entry of \"refines\"");
    if (id == requirement.id) {
      nodes.fail(element.source(),
                 fmt::format("requirement \"{}\" refines itself (name its parents)", id));
    }
    // A set, not a search of the links: a hostile manifest may list thousands of parents.
    if (!listed.insert(id).second) {
      nodes.fail(element.source(), fmt::format("requirement \"{}\" refines \"{}\" twice (keep "
                                               "one)",
                                               requirement.id, id));
    }
    requirement.refines.push_back({id, element.source().begin.line, element.source().begin.column});
  }
}

}  // namespace

void check_requirement_keys(const ManifestNodes& nodes, const toml::table& table,
                            const Manifest& manifest) {
  std::vector<std::string> known;
  for (const RequirementKey& key : kRequirementKeys) {
    if (!key.reserved) {
      known.emplace_back(key.name);
    }
  }
  for (const AttributeDefinition& definition : manifest.attributes) {
    known.push_back(definition.name);
  }
  for (const auto& [key, value] : table) {
    const std::string_view name = key.str();
    if (std::find(known.begin(), known.end(), name) != known.end()) {
      continue;
    }
    const auto reserved = std::find_if(kRequirementKeys.begin(), kRequirementKeys.end(),
                                       [&](const RequirementKey& k) { return k.name == name; });
    if (reserved != kRequirementKeys.end()) {
      nodes.fail(key.source(), fmt::format("key \"{}\" of a [[requirements]] entry is kept for "
                                           "a later version of quillmark (remove it)",
                                           name));
    }
    nodes.fail(key.source(),
               with_choices(fmt::format("unknown key \"{}\" in a [[requirements]] entry", name),
                            name, "known keys", known));
  }
}

void read_model_keys(const ManifestNodes& nodes, const toml::table& table, Manifest& manifest,
                     Requirement& requirement) {
  if (const toml::node* text = table.get("text")) {
    requirement.text = nodes.string_at(*text, "\"text\"");
    manifest.uses_model = true;
  }
  if (const toml::node* rationale = table.get("rationale")) {
    requirement.rationale = nodes.string_at(*rationale, "\"rationale\"");
    manifest.uses_model = true;
  }
  if (const toml::node* derived = table.get("derived")) {
    requirement.derived = nodes.bool_at(*derived, "\"derived\"");
    manifest.uses_model = true;
  }
  if (const toml::node* refines = table.get("refines")) {
    read_parents(nodes, *refines, requirement);
    manifest.uses_model = true;
  }
  read_attribute_values(nodes, table, manifest, requirement);
  if (!requirement.attributes.empty()) {
    manifest.uses_model = true;
  }
}

}  // namespace tool
