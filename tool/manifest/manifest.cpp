/*
 * Parses the manifest's TOML text into a Manifest and looks things up in the result.
 * read_source_declarations reads just the stages and sources, which is enough to find and import
 * the sources; parse_manifest then takes what was imported and reads the whole text into one
 * Manifest, table by table in a fixed order. Requirement lookups go through requirement_positions,
 * and children holds positions too, so the requirements must not be reordered or removed once the
 * hierarchy is linked.
 */
#include "tool/manifest/manifest.h"

#include <algorithm>

#include <fmt/format.h>
#include <toml++/toml.h>

#include "tool/manifest/manifest_tables.h"
#include "tool/manifest/toml_error.h"

namespace tool {

// The pointer leads into the requirements vector, so it holds only until that vector changes; an
// unknown id gives null.
const Requirement* Manifest::find_requirement(std::string_view id) const {
  const auto found = requirement_positions.find(id);
  return found == requirement_positions.end() ? nullptr : &requirements[found->second];
}

const Group* Manifest::find_group(std::string_view name) const {
  const auto found =
      std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.name == name; });
  return found == groups.end() ? nullptr : &*found;
}

// Finds the built-in status as well, which parse_manifest puts in the same list.
const AttributeDefinition* Manifest::find_attribute(std::string_view name) const {
  const auto found = std::find_if(attributes.begin(), attributes.end(),
                                  [&](const AttributeDefinition& a) { return a.name == name; });
  return found == attributes.end() ? nullptr : &*found;
}

std::vector<const Requirement*> Manifest::children_of(const Requirement& requirement) const {
  std::vector<const Requirement*> found;
  const auto position = requirement_positions.find(requirement.id);
  // `children` is sized only by link_hierarchy; before that the bounds check gives an empty result
  // instead of a read past the end.
  if (position != requirement_positions.end() && position->second < children.size()) {
    for (std::size_t child : children[position->second]) {
      found.push_back(&requirements[child]);
    }
  }
  return found;
}

// Null means the requirement has no such value, which differs from an empty one. If a name occurs
// twice, the first wins.
const std::string* Requirement::attribute(std::string_view name) const {
  const auto found = std::find_if(attributes.begin(), attributes.end(),
                                  [&](const AttributeValue& a) { return a.name == name; });
  return found == attributes.end() ? nullptr : &found->value;
}

// The match is exact, case included, and a requirement without a status is not obsolete.
bool Requirement::obsolete() const {
  const std::string* status = attribute("status");
  return status != nullptr && *status == "obsolete";
}

namespace {

// The character at a 1-based line and column (counted in code points, as toml++ counts
// them), or '\0' past the end of the text.
char character_at(std::string_view text, std::size_t line, std::size_t column) {
  std::size_t at = 0;
  // When the text has too few lines, `at` stops at its end and the result is '\0'.
  for (std::size_t row = 1; row < line && at < text.size(); ++row) {
    const auto newline = text.find('\n', at);
    at = newline == std::string_view::npos ? text.size() : newline + 1;
  }
  // One step passes a whole code point: its first byte, then each continuation byte (10xxxxxx). In
  // "é=", column 2 skips both bytes of "é" and lands on "=".
  for (std::size_t counted = 1; counted < column && at < text.size(); ++counted) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) {
      ++at;
    }
  }
  return at < text.size() ? text[at] : '\0';
}

// Turns the TOML library's exception into the manifest's own error at the same place. Nothing is
// returned after the catch, so nodes.fail has to throw.
toml::table parse_toml(const ManifestNodes& nodes, std::string_view text,
                       std::string_view file_name) {
  try {
    return toml::parse(text, file_name);
  } catch (const toml::parse_error& error) {
    const toml::source_position& at = error.source().begin;
    nodes.fail(error.source(),
               fmt::format("invalid TOML: {}",
                           toml_error_message(error.description(),
                                              character_at(text, at.line, at.column))));
  }
}

}  // namespace

// Other tables and unknown keys are ignored here; parse_manifest checks the top-level keys. Stages
// are read first because a source can name required stages.
std::vector<SourceDeclaration> read_source_declarations(std::string_view text,
                                                        std::string_view file_name) {
  const ManifestNodes nodes(file_name);
  const toml::table root = parse_toml(nodes, text, file_name);
  Manifest manifest;
  if (const toml::node* stages = root.get("stages")) {
    read_stages(nodes, nodes.table_at(*stages, "\"stages\""), manifest);
  }
  if (const toml::node* sources = root.get("sources")) {
    read_sources(nodes, nodes.array_at(*sources, "\"sources\""), manifest);
  }
  return std::move(manifest.sources);
}

Manifest parse_manifest(std::string_view text, std::string_view file_name,
                        std::vector<ImportedSource> imported) {
  const ManifestNodes nodes(file_name);
  const toml::table root = parse_toml(nodes, text, file_name);
  // Checked up front, since the lookups below would pass over a misspelt table as if it were
  // absent.
  nodes.check_keys(
      root,
      {"scan", "attributes", "types", "stages", "sources", "requirements", "groups", "results",
       "review"},
      "the manifest");
  Manifest manifest;
  // Requirements are read before groups and after attributes, types and stages whatever the
  // file's order: a group can only be checked against declared ids, a requirement against
  // types, attributes and stages. The imported requirements join before the hierarchy is
  // linked, so that the manifest's requirements and groups may name them.
  if (const toml::node* scan = root.get("scan")) {
    read_scan(nodes, nodes.table_at(*scan, "\"scan\""), manifest);
  }
  // Set before the file's own attributes are read, so "status" is defined even when the manifest
  // has no such table.
  manifest.attributes = {builtin_status()};
  if (const toml::node* attributes = root.get("attributes")) {
    read_attributes(nodes, nodes.table_at(*attributes, "\"attributes\""), manifest);
  }
  if (const toml::node* types = root.get("types")) {
    read_types(nodes, nodes.table_at(*types, "\"types\""), manifest);
  }
  if (const toml::node* stages = root.get("stages")) {
    read_stages(nodes, nodes.table_at(*stages, "\"stages\""), manifest);
  }
  // This reads the declarations alone; the requirements of those sources arrive through
  // `imported`.
  if (const toml::node* sources = root.get("sources")) {
    read_sources(nodes, nodes.array_at(*sources, "\"sources\""), manifest);
  }
  if (const toml::node* requirements = root.get("requirements")) {
    read_requirements(nodes, nodes.array_at(*requirements, "\"requirements\""), manifest);
  }
  add_imported(std::move(imported), manifest);
  // Has to follow the last change to the requirements, because it sizes `children` to them and
  // fills it with their positions.
  link_hierarchy(nodes, manifest);
  if (const toml::node* groups = root.get("groups")) {
    read_groups(nodes, nodes.array_at(*groups, "\"groups\""), manifest);
  }
  if (const toml::node* review = root.get("review")) {
    read_review(nodes, nodes.table_at(*review, "\"review\""), manifest);
  }
  if (const toml::node* results = root.get("results")) {
    read_results(nodes, nodes.table_at(*results, "\"results\""), manifest);
  }
  return manifest;
}

}  // namespace tool
