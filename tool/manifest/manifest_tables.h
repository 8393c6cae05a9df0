#pragma once

#include <toml++/toml.h>

#include "tool/manifest/manifest.h"
#include "tool/manifest/manifest_nodes.h"

// The readers of the manifest's tables, one each; parse_manifest calls them in the order
// their checks need.
namespace tool {

// [scan]: roots, exclude and [scan.extensions].
void read_scan(const ManifestNodes& nodes, const toml::table& scan, Manifest& manifest);

// [types]: each type's description.
void read_types(const ManifestNodes& nodes, const toml::table& types, Manifest& manifest);

// [stages]: the project's own stages besides the built-ins, before [[requirements]], whose
// required_stages may name them.
void read_stages(const ManifestNodes& nodes, const toml::table& stages, Manifest& manifest);

// [[requirements]]: after [types], since a requirement's type must be declared there.
void read_requirements(const ManifestNodes& nodes, const toml::array& entries, Manifest& manifest);

// [[groups]]: after [[requirements]], since a group lists declared ids only.
void read_groups(const ManifestNodes& nodes, const toml::array& entries, Manifest& manifest);

// [results]: the globs of the test results read when the command line names none.
void read_results(const ManifestNodes& nodes, const toml::table& results, Manifest& manifest);

}  // namespace tool
