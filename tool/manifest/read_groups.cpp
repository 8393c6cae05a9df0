/*
 * Reads the [[groups]] entries into the manifest, checking every listed id against the
 * requirements already read. read_groups checks the shape and name of an entry, read_members fills
 * its id list, and the finished group is then appended. The requirements must be in place
 * beforehand, because find_requirement would otherwise know no id.
 */
#include <map>
#include <unordered_set>

#include <fmt/format.h>

#include "tool/manifest/manifest_tables.h"

namespace tool {

namespace {

void read_members(const ManifestNodes& nodes, const toml::array& members, const Manifest& manifest,
                  Group& group) {
  // Repeated ids are dropped without an error: ["A-1", "B-2", "A-1"] gives A-1, B-2. The set
  // detects repeats while the vector keeps the manifest's order.
  std::unordered_set<std::string_view> listed;
  for (const toml::node& element : members) {
    const auto& id = nodes.string_at(element, "each entry of \"requirements\" of a group");
    if (manifest.find_requirement(id) == nullptr) {
      nodes.fail(element.source(),
                 fmt::format("group \"{}\" lists undeclared requirement \"{}\"", group.name, id));
    }
    // The views point into the TOML tree, which outlives this call.
    if (listed.insert(id).second) {
      group.requirements.push_back(id);
    }
  }
}

}  // namespace

void read_groups(const ManifestNodes& nodes, const toml::array& entries, Manifest& manifest) {
  std::map<std::string, std::size_t, std::less<>> first_lines;
  for (const toml::node& entry : entries) {
    const auto& table = nodes.table_at(entry, "each entry of \"groups\"");
    nodes.check_keys(table, {"name", "requirements"}, "a [[groups]] entry");
    const toml::node* name = table.get("name");
    if (name == nullptr) {
      nodes.fail(table.source(), "a [[groups]] entry has no \"name\"");
    }
    Group group;
    group.name = nodes.string_at(*name, "\"name\"");
    if (group.name.empty()) {
      nodes.fail(name->source(), "a group name must not be empty");
    }
    // emplace leaves an existing entry alone, so on a duplicate `first` still holds the line of
    // the earlier group.
    const auto [first, inserted] = first_lines.emplace(group.name, name->source().begin.line);
    if (!inserted) {
      nodes.fail(name->source(), fmt::format("duplicate group \"{}\" (first declared on line {})",
                                             group.name, first->second));
    }
    const toml::node* members = table.get("requirements");
    // The key must be present, but an empty list is accepted and gives a group without members.
    if (members == nullptr) {
      nodes.fail(name->source(), fmt::format("group \"{}\" has no \"requirements\"", group.name));
    }
    read_members(nodes, nodes.array_at(*members, "\"requirements\" of a group"), manifest, group);
    manifest.groups.push_back(std::move(group));
  }
}

}  // namespace tool
