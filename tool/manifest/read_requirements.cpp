/*
 * Turns the [[requirements]] entries of a manifest into Requirement records, in the order the
 * array holds them. Each entry passes the key check, is read with its id first so that later
 * errors can name it, and is then appended under a position looked up by id. The manifest's stages
 * and types must be filled in beforehand, since names are resolved against them. Errors go through
 * nodes.fail, and the code after it relies on it not returning.
 */
#include <algorithm>
#include <array>
#include <iterator>

#include <fmt/format.h>

#include "tool/manifest/manifest_tables.h"
#include "tool/base/requirement_id.h"

namespace tool {

namespace {

// An empty list reads as "none", so the error for a [types] table without entries still makes
// sense.
std::string joined(const std::vector<std::string>& names) {
  return names.empty() ? std::string("none") : fmt::format("{}", fmt::join(names, ", "));
}

void check_type_declared(const ManifestNodes& nodes, const toml::node& type,
                         const Requirement& requirement, const Manifest& manifest) {
  // Without [types] every type name is accepted, while a [types] table that is present but empty
  // refuses them all. Types read after the requirements would therefore go unchecked.
  if (!manifest.types) {
    return;
  }
  const auto& declared = *manifest.types;
  const auto same_name = [&](const RequirementType& t) { return t.name == requirement.type; };
  if (std::none_of(declared.begin(), declared.end(), same_name)) {
    std::vector<std::string> names;
    std::transform(declared.begin(), declared.end(), std::back_inserter(names),
                   [](const RequirementType& t) { return t.name; });
    nodes.fail(type.source(), fmt::format("requirement \"{}\" has undeclared type \"{}\" "
                                          "(declared types: {})",
                                          requirement.id, *requirement.type, joined(names)));
  }
}

}  // namespace

std::vector<Stage> read_required_stages(const ManifestNodes& nodes, const toml::node& node,
                                        std::string_view id, const StageTable& known) {
  // One flag per known stage, so a stage named twice counts once and the result follows the
  // table's order, not the written one. With four known stages, naming the third, the first and
  // the third again sets 1, 0, 1, 0 and returns the first and the third.
  std::vector<bool> wanted(known.size());
  for (const toml::node& element : nodes.array_at(node, "\"required_stages\"")) {
    const auto& name = nodes.string_at(element, "each entry of \"required_stages\"");
    const auto stage = known.find(name);
    if (!stage) {
      nodes.fail(
          element.source(),
          fmt::format("unknown stage \"{}\" in required_stages of \"{}\"{} (known stages: {})",
                      name, id, known.did_you_mean(name), known.names()));
    }
    wanted[stage_index(*stage)] = true;
  }
  std::vector<Stage> stages;
  for (Stage stage : known.all()) {
    if (wanted[stage_index(stage)]) {
      stages.push_back(stage);
    }
  }
  return stages;
}

namespace {

Requirement read_requirement(const ManifestNodes& nodes, const toml::table& table,
                             const AttributeIndex& attributes, Manifest& manifest) {
  const toml::node* id = table.get("id");
  if (id == nullptr) {
    nodes.fail(table.source(), "a [[requirements]] entry has no \"id\"");
  }
  Requirement requirement;
  requirement.id = nodes.string_at(*id, "\"id\"");
  requirement.line = id->source().begin.line;
  requirement.column = id->source().begin.column;
  if (!is_requirement_id(requirement.id)) {
    nodes.fail(id->source(),
               fmt::format("requirement id \"{}\" {}", requirement.id, kRequirementIdRule));
  }
  if (const toml::node* title = table.get("title")) {
    requirement.title = nodes.string_at(*title, "\"title\"");
  }
  if (const toml::node* type = table.get("type")) {
    // Has to be set before the check, which dereferences requirement.type for its message.
    requirement.type = nodes.string_at(*type, "\"type\"");
    check_type_declared(nodes, *type, requirement, manifest);
  }
  const toml::node* stages = table.get("required_stages");
  // Needing no stage must be written out as [], so that a forgotten key is not taken for it.
  if (stages == nullptr) {
    nodes.fail(id->source(), fmt::format("requirement \"{}\" has no \"required_stages\" (write "
                                         "required_stages = [] when it needs none)",
                                         requirement.id));
  }
  requirement.required_stages =
      read_required_stages(nodes, *stages, requirement.id, manifest.stages);
  read_model_keys(nodes, table, attributes, manifest, requirement);
  return requirement;
}

}  // namespace

void read_requirements(const ManifestNodes& nodes, const toml::array& entries, Manifest& manifest) {
  const AttributeIndex attributes = index_attributes(manifest);
  for (const toml::node& entry : entries) {
    const auto& table = nodes.table_at(entry, "each entry of \"requirements\"");
    check_requirement_keys(nodes, table, manifest, attributes);
    Requirement requirement = read_requirement(nodes, table, attributes, manifest);
    // The emplace comes before the push_back, so size() is the index this entry is about to get.
    // If the third entry repeats the id of the first, nothing is inserted and first->second is 0,
    // which leads to the line of the first declaration.
    const auto [first, inserted] =
        manifest.requirement_positions.emplace(requirement.id, manifest.requirements.size());
    if (!inserted) {
      nodes.fail(table.get("id")->source(),
                 fmt::format("duplicate requirement id \"{}\" (first declared on line {})",
                             requirement.id, manifest.requirements[first->second].line));
    }
    // Moved only here, because the emplace and the duplicate error still read requirement.id.
    manifest.requirements.push_back(std::move(requirement));
  }
}

}  // namespace tool
