#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string_view>

#include <toml++/toml.h>

#include "tool/manifest/manifest.h"
#include "tool/manifest/manifest_nodes.h"

// The readers of the manifest's tables, one each; parse_manifest calls them in the order
// their checks need.
namespace tool {

// [scan]: roots, exclude and [scan.extensions].
void read_scan(const ManifestNodes& nodes, const toml::table& scan, Manifest& manifest);

// The built-in `status`: draft, approved, obsolete. [attributes] may redeclare it.
AttributeDefinition builtin_status();

// [attributes]: before [[requirements]], since a requirement may set only declared ones.
// Replaces the built-in status when it declares `status`.
void read_attributes(const ManifestNodes& nodes, const toml::table& attributes, Manifest& manifest);

// [types]: each type's description and the levels its requirements link to.
void read_types(const ManifestNodes& nodes, const toml::table& types, Manifest& manifest);

// [stages]: the project's own stages besides the built-ins, before [[requirements]], whose
// required_stages may name them.
void read_stages(const ManifestNodes& nodes, const toml::table& stages, Manifest& manifest);

// [[sources]]: the declarations, after [stages], since a source's required_stages may name
// them; the scan reads the files they name.
void read_sources(const ManifestNodes& nodes, const toml::array& entries, Manifest& manifest);

// `required_stages` of a requirement (or of a source, `id` naming it): each stage once, in
// the order of the project's stages, whatever the manifest's order.
std::vector<Stage> read_required_stages(const ManifestNodes& nodes, const toml::node& node,
                                        std::string_view id, const StageTable& known);

// [[requirements]]: after [types], since a requirement's type must be declared there.
void read_requirements(const ManifestNodes& nodes, const toml::array& entries, Manifest& manifest);

// The declared attributes by name, each with its position in Manifest::attributes. Made
// once per manifest, so that reading a requirement costs its own keys, however many
// attributes there are.
using AttributeIndex = std::map<std::string_view, std::size_t, std::less<>>;

AttributeIndex index_attributes(const Manifest& manifest);

// The keys of a [[requirements]] entry: its own keys and the declared attributes; any other
// is an error with a did-you-mean.
void check_requirement_keys(const ManifestNodes& nodes, const toml::table& table,
                            const Manifest& manifest, const AttributeIndex& index);

// The keys of the requirement model in a [[requirements]] entry: text, rationale, derived,
// the declared attributes' values and refines (here checked for repeats and the requirement
// itself; link_hierarchy checks the ids once all are declared).
void read_model_keys(const ManifestNodes& nodes, const toml::table& table,
                     const AttributeIndex& index, Manifest& manifest, Requirement& requirement);

// After the manifest's own requirements: the imported ones join them, checked as add_imported
// in add_imported.cpp says. Throws ManifestError at the file and line of the fault.
void add_imported(std::vector<ImportedSource> imported, Manifest& manifest);

// After the last requirement: every parent declared, no cycle, Manifest::children filled.
void link_hierarchy(const ManifestNodes& nodes, Manifest& manifest);

// [review]: whether links must carry stamps and requirements a current review.
void read_review(const ManifestNodes& nodes, const toml::table& review, Manifest& manifest);

// [[groups]]: after [[requirements]], since a group lists declared ids only.
void read_groups(const ManifestNodes& nodes, const toml::array& entries, Manifest& manifest);

// [results]: the globs of the test results read when the command line names none.
void read_results(const ManifestNodes& nodes, const toml::table& results, Manifest& manifest);

}  // namespace tool
