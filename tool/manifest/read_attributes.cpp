/*
 * Turns the [attributes] table into the list of definitions that requirements are checked against.
 * read_attributes starts a local list with the built-in status, has read_attribute check and build
 * one definition per key, and either merges it into the first place or appends it. The finished
 * list replaces manifest.attributes in one move at the end, so a fault thrown on the way leaves
 * the old list as it was.
 */
#include <algorithm>
#include <unordered_set>

#include <fmt/format.h>

#include "tool/manifest/manifest_tables.h"
#include "tool/manifest/requirement_keys.h"

namespace tool {

namespace {

std::vector<std::string> read_values(const ManifestNodes& nodes, const toml::node& node,
                                     std::string_view name) {
  const std::string what = fmt::format("\"values\" of attribute \"{}\"", name);
  const toml::array& listed = nodes.array_at(node, what);
  // An empty list would allow no value at all, while free text is told by the absence of `values`,
  // so the two are kept apart.
  if (listed.empty()) {
    nodes.fail(node.source(), fmt::format("{} lists no value (leave \"values\" out for an "
                                          "attribute of free text)",
                                          what));
  }
  std::vector<std::string> values;
  std::unordered_set<std::string> seen;
  for (const toml::node& element : listed) {
    const std::string& value = nodes.string_at(element, fmt::format("each entry of {}", what));
    if (value.empty()) {
      nodes.fail(element.source(), fmt::format("an empty value in {}", what));
    }
    if (!seen.insert(value).second) {
      nodes.fail(element.source(), fmt::format("{} lists \"{}\" twice (keep one)", what, value));
    }
    values.push_back(value);
  }
  return values;
}

AttributeDefinition read_attribute(const ManifestNodes& nodes, const toml::key& key,
                                   const toml::node& value) {
  const std::string name(key.str());
  if (!is_attribute_name(name)) {
    nodes.fail(key.source(), fmt::format("attribute name \"{}\" may only hold letters, digits, "
                                         "'_' and '-', and starts with a letter",
                                         name));
  }
  // Attributes are set by keys of the requirement's own table, so a shared name would give one key
  // two meanings.
  if (is_own_key(name)) {
    nodes.fail(key.source(), fmt::format("attribute \"{}\" in [attributes] takes the name of a "
                                         "requirement's own key: give it another name",
                                         name));
  }
  const std::string what = fmt::format("attribute \"{}\" in [attributes]", name);
  const toml::table& table = nodes.table_at(value, what);
  nodes.check_keys(table, {"description", "values", "fingerprint"}, what);
  // What the entry leaves out keeps these defaults: no description, free text, and `fingerprint`
  // true from the struct.
  AttributeDefinition definition{name, {}, std::nullopt};
  if (const toml::node* description = table.get("description")) {
    definition.description =
        nodes.string_at(*description, fmt::format("the description of {}", what));
  }
  if (const toml::node* values = table.get("values")) {
    definition.values = read_values(nodes, *values, name);
  }
  if (const toml::node* fingerprint = table.get("fingerprint")) {
    definition.fingerprint =
        nodes.bool_at(*fingerprint, fmt::format("\"fingerprint\" of {}", what));
  }
  return definition;
}

}  // namespace

AttributeDefinition builtin_status() {
  return {"status", "the requirement's status",
          std::vector<std::string>{"draft", "approved", "obsolete"}};
}

void read_attributes(const ManifestNodes& nodes, const toml::table& attributes,
                     Manifest& manifest) {
  // Set before the loop, so even an [attributes] table without entries counts as use of the model.
  manifest.uses_model = true;
  std::vector<AttributeDefinition> declared{builtin_status()};
  for (const auto& [key, value] : ManifestNodes::in_written_order(attributes)) {
    AttributeDefinition definition = read_attribute(nodes, *key, *value);
    if (definition.name == "status") {
      // `status = { fingerprint = false }` keeps the built-in values and description: only
      // what it gives is redeclared.
      if (!definition.values) {
        definition.values = declared.front().values;
      }
      // A written `description = ""` counts as left out here and gets the built-in text as well.
      if (definition.description.empty()) {
        definition.description = declared.front().description;
      }
      // This overwrites the built-in entry, so it has to follow the copies from it above. Status
      // stays at position 0 wherever the file writes it: `owner` then `status` gives status,
      // owner.
      declared.front() = std::move(definition);
    } else {
      declared.push_back(std::move(definition));
    }
  }
  manifest.attributes = std::move(declared);
}

}  // namespace tool
