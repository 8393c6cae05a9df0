/*
 * Reads the [results] table into the manifest's list of glob patterns, each with its position for
 * later messages.
 */
#include <fmt/format.h>

#include "tool/manifest/manifest_tables.h"

namespace tool {

void read_results(const ManifestNodes& nodes, const toml::table& results, Manifest& manifest) {
  nodes.check_keys(results, {"paths"}, "[results]");
  const toml::node* paths = results.get("paths");
  // A [results] table without the key is an error, but paths = [] passes and leaves the list as
  // empty as having no table.
  if (paths == nullptr) {
    nodes.fail(results.source(),
               "[results] has no \"paths\" (globs of JUnit XML files, as in "
               "paths = [\"build/test-results/*.xml\"])");
  }
  for (const toml::node& element : nodes.array_at(*paths, "\"paths\" in [results]")) {
    const auto& pattern = nodes.string_at(element, "each entry of \"paths\" in [results]");
    // Checks the text alone; no file is looked up here.
    if (pattern.empty() || pattern.starts_with('/')) {
      nodes.fail(
          element.source(),
          fmt::format("results path \"{}\" must be a glob relative to the project root", pattern));
    }
    manifest.results.push_back({pattern, nodes.position(element.source())});
  }
}

}  // namespace tool
