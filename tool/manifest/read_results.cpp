/*
 * Reads the globs of [results] into the manifest, each with its position in the file. A glob is
 * refused when it is empty or, judged by its text alone, leads out of the project; the file system
 * is not consulted.
 */
#include <algorithm>
#include <string_view>

#include <fmt/format.h>

#include "tool/manifest/manifest_tables.h"

namespace tool {

namespace {

// Absolute, or with a ".." among its names: whatever follows, such a glob can only name a
// place outside the project, or name the project by a way round.
bool leaves_the_project(std::string_view pattern) {
  if (pattern.starts_with('/')) {
    return true;
  }
  // Compares whole names between slashes, so "a..b" passes. For "a/../b" the names are "a" (0 to
  // 1) and then ".." (2 to 4), which ends the search. The last name has no slash after it: min
  // turns npos into size(), and begin then becomes size() + 1, which ends the loop.
  for (std::size_t begin = 0; begin <= pattern.size();) {
    const std::size_t slash = std::min(pattern.find('/', begin), pattern.size());
    if (pattern.substr(begin, slash - begin) == "..") {
      return true;
    }
    begin = slash + 1;
  }
  return false;
}

}  // namespace

void read_results(const ManifestNodes& nodes, const toml::table& results, Manifest& manifest) {
  nodes.check_keys(results, {"paths"}, "[results]");
  const toml::node* paths = results.get("paths");
  if (paths == nullptr) {
    nodes.fail(results.source(),
               "[results] has no \"paths\" (globs of JUnit XML files, as in "
               "paths = [\"build/test-results/*.xml\"])");
  }
  for (const toml::node& element : nodes.array_at(*paths, "\"paths\" in [results]")) {
    const auto& pattern = nodes.string_at(element, "each entry of \"paths\" in [results]");
    // Needs its own check, as leaves_the_project finds nothing wrong with an empty pattern.
    if (pattern.empty()) {
      nodes.fail(element.source(), "results path \"\" must be a glob relative to the project root");
    }
    if (leaves_the_project(pattern)) {
      nodes.fail(element.source(),
                 fmt::format("[results] paths: \"{}\" leads out of the project (results are "
                             "read only inside it, by globs relative to the project root without "
                             "\"..\")",
                             pattern));
    }
    manifest.results.push_back({pattern, nodes.position(element.source())});
  }
}

}  // namespace tool
