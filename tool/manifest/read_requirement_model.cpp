/*
 * Checks the keys of a [[requirements]] entry and reads those that give its content, parents and
 * review. index_attributes comes first, on the finished attribute list; check_requirement_keys and
 * read_model_keys then take that index for each entry. read_model_keys fills the requirement it is
 * given, leaves the nested parts to the helpers above it, and raises the manifest's uses_model and
 * uses_review flags, which nothing here lowers. The first fault throws, so a requirement may be
 * left half filled.
 */
#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "tool/base/nearest_name.h"
#include "tool/manifest/fingerprint.h"
#include "tool/manifest/manifest_tables.h"
#include "tool/manifest/requirement_keys.h"

namespace tool {

namespace {

// `what`, a did-you-mean when a name is near, and the names to choose from.
std::string with_choices(std::string_view what, std::string_view wanted, std::string_view kind,
                         const std::vector<std::string>& names) {
  const std::string nearest = nearest_name(wanted, names);
  if (!nearest.empty()) {
    return fmt::format("{}; did you mean \"{}\"? ({}: {})", what, nearest, kind,
                       fmt::join(names, ", "));
  }
  return fmt::format("{} ({}: {})", what, kind, fmt::join(names, ", "));
}

// The values in the order [attributes] declares them, whatever the order of the entry.
void read_attribute_values(const ManifestNodes& nodes, const toml::table& table,
                           const Manifest& manifest, const AttributeIndex& index,
                           Requirement& requirement) {
  // Walks the entry's keys, not the declared attributes, and looks each up in the index. A key
  // that is not there is passed over, since check_requirement_keys is what rejects unknown ones.
  std::vector<std::pair<std::size_t, const toml::node*>> given;
  for (const auto& [key, value] : table) {
    const auto found = index.find(key.str());
    if (found != index.end()) {
      given.emplace_back(found->second, &value);
    }
  }
  // With status, owner and asil declared at 0, 1 and 2, an entry setting asil and owner gives 2, 1
  // and is sorted to 1, 2: owner, then asil. Positions cannot tie, as a table holds a key once.
  std::sort(given.begin(), given.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [position, node] : given) {
    const AttributeDefinition& definition = manifest.attributes[position];
    const std::string& value = nodes.string_at(*node, fmt::format("\"{}\"", definition.name));
    // Without `values` the attribute is free text, and any string passes, even an empty one.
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

// "SYS-001@77b0e1": the parent's id and the stamp after the '@', if any.
std::pair<std::string_view, std::optional<std::string>> split_stamp(const ManifestNodes& nodes,
                                                                    const toml::node& element,
                                                                    std::string_view entry) {
  // In "SYS-001@77b0e1" the '@' is at 7: the 7 characters before it are the id, and the stamp
  // starts at 8. The first '@' splits, so a second one would fall in the stamp.
  const auto at = entry.find('@');
  if (at == std::string_view::npos) {
    return {entry, std::nullopt};
  }
  const std::string_view stamp = entry.substr(at + 1);
  // "SYS-001@" gives an empty stamp, which is still checked and not taken for an entry without
  // one.
  if (!is_stamp_text(stamp)) {
    nodes.fail(element.source(),
               fmt::format("the stamp \"{}\" of refines entry \"{}\" must be {} to {} lowercase "
                           "hex digits (run quillmark review to write it)",
                           stamp, entry, kShortestStamp, kLongestStamp));
  }
  return {entry.substr(0, at), std::string(stamp)};
}

void read_parents(const ManifestNodes& nodes, const toml::node& node, Manifest& manifest,
                  Requirement& requirement) {
  // The views point into the TOML tree, which outlives this call.
  std::unordered_set<std::string_view> listed;
  for (const toml::node& element : nodes.array_at(node, "\"refines\"")) {
    const auto [id_text, stamp] =
        split_stamp(nodes, element, nodes.string_at(element, "each entry of \"refines\""));
    const std::string id(id_text);
    // Compares with the id already in `requirement`, so the caller must have read `id` before
    // this.
    if (id == requirement.id) {
      nodes.fail(element.source(),
                 fmt::format("requirement \"{}\" refines itself (name its parents)", id));
    }
    // A set, not a search of the links: a hostile manifest may list thousands of parents.
    if (!listed.insert(id_text).second) {
      // Only the id counts, not the stamp: "SYS-001" and "SYS-001@77b0e1" name the same parent and
      // are a repeat.
      nodes.fail(element.source(), fmt::format("requirement \"{}\" refines \"{}\" twice (keep "
                                               "one)",
                                               requirement.id, id));
    }
    if (stamp) {
      manifest.uses_review = true;
    }
    requirement.refines.push_back(
        {id, element.source().begin.line, element.source().begin.column, stamp});
  }
}

// Checks only the form of the stamp; whether it matches the requirement's current fingerprint is
// not decided here.
void read_reviewed(const ManifestNodes& nodes, const toml::node& node, Requirement& requirement) {
  const std::string& stamp = nodes.string_at(node, "\"reviewed\"");
  if (!is_stamp_text(stamp)) {
    nodes.fail(node.source(),
               fmt::format("\"reviewed\" of requirement \"{}\" is \"{}\"; it must be {} to {} "
                           "lowercase hex digits (run quillmark review {} to write it)",
                           requirement.id, stamp, kShortestStamp, kLongestStamp, requirement.id));
  }
  requirement.reviewed = ReviewedStamp{stamp, node.source().begin.line, node.source().begin.column};
}

}  // namespace

AttributeIndex index_attributes(const Manifest& manifest) {
  AttributeIndex index;
  for (std::size_t position = 0; position < manifest.attributes.size(); ++position) {
    // The keys are views of the names in manifest.attributes, so that list must not change while
    // the index is in use.
    index.emplace(manifest.attributes[position].name, position);
  }
  return index;
}

void check_requirement_keys(const ManifestNodes& nodes, const toml::table& table,
                            const Manifest& manifest, const AttributeIndex& index) {
  for (const auto& [key, value] : table) {
    const std::string_view name = key.str();
    const auto own = std::find_if(kRequirementKeys.begin(), kRequirementKeys.end(),
                                  [&](const RequirementKey& k) { return k.name == name; });
    // A reserved key passes only when an attribute declares its name.
    if ((own != kRequirementKeys.end() && !own->reserved) || index.contains(name)) {
      continue;
    }
    if (own != kRequirementKeys.end()) {
      nodes.fail(key.source(), fmt::format("key \"{}\" of a [[requirements]] entry is kept for "
                                           "a later version of quillmark (remove it)",
                                           name));
    }
    // Built only once a key has failed, so a correct entry does not pay for it. Reserved keys are
    // left out, or the suggestion could name a key that is refused.
    std::vector<std::string> known;
    for (const RequirementKey& k : kRequirementKeys) {
      if (!k.reserved) {
        known.emplace_back(k.name);
      }
    }
    for (const AttributeDefinition& definition : manifest.attributes) {
      known.push_back(definition.name);
    }
    nodes.fail(key.source(),
               with_choices(fmt::format("unknown key \"{}\" in a [[requirements]] entry", name),
                            name, "known keys", known));
  }
}

void read_model_keys(const ManifestNodes& nodes, const toml::table& table,
                     const AttributeIndex& index, Manifest& manifest, Requirement& requirement) {
  if (const toml::node* text = table.get("text")) {
    requirement.text = nodes.string_at(*text, "\"text\"");
    manifest.uses_model = true;
  }
  if (const toml::node* rationale = table.get("rationale")) {
    requirement.rationale = nodes.string_at(*rationale, "\"rationale\"");
    manifest.uses_model = true;
  }
  // The presence of the key sets the flag, not its value: `derived = false` and, below, `refines =
  // []` count as use of the model too.
  if (const toml::node* derived = table.get("derived")) {
    requirement.derived = nodes.bool_at(*derived, "\"derived\"");
    manifest.uses_model = true;
  }
  if (const toml::node* refines = table.get("refines")) {
    read_parents(nodes, *refines, manifest, requirement);
    manifest.uses_model = true;
  }
  if (const toml::node* reviewed = table.get("reviewed")) {
    read_reviewed(nodes, *reviewed, requirement);
    manifest.uses_review = true;
  }
  read_attribute_values(nodes, table, manifest, index, requirement);
  // The helper returns nothing, so the use of attributes is seen from the list it fills; an entry
  // that sets none leaves the flag alone.
  if (!requirement.attributes.empty()) {
    manifest.uses_model = true;
  }
}

}  // namespace tool
