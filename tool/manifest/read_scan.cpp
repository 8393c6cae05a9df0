#include <fmt/format.h>

#include "tool/manifest/manifest_tables.h"

namespace tool {

namespace {

void read_roots(const ManifestNodes& nodes, const toml::node& roots, Manifest& manifest) {
  for (const toml::node& element : nodes.array_at(roots, "\"roots\" in [scan]")) {
    const auto& path = nodes.string_at(element, "each entry of \"roots\" in [scan]");
    if (path.empty()) {
      nodes.fail(element.source(), "empty scan root (write \".\" for the project root)");
    }
    manifest.roots.push_back({path, nodes.position(element.source())});
  }
}

void read_extensions(const ManifestNodes& nodes, const toml::table& extensions,
                     Manifest& manifest) {
  for (const auto& [key, value] : extensions) {
    const std::string_view extension = key.str();
    if (extension.size() < 2 || extension.front() != '.') {
      nodes.fail(key.source(),
                 fmt::format("extension \"{}\" in [scan.extensions] must start with a dot, as in "
                             "\".{}\"",
                             extension, extension));
    }
    const auto& name = nodes.string_at(value, fmt::format("the family of \"{}\"", extension));
    const auto family = parse_family(name);
    if (!family) {
      nodes.fail(value.source(), fmt::format("unknown family \"{}\" for extension \"{}\" (known "
                                             "families: {})",
                                             name, extension, family_names()));
    }
    manifest.extensions.set(extension, *family);
  }
}

}  // namespace

void read_scan(const ManifestNodes& nodes, const toml::table& scan, Manifest& manifest) {
  nodes.check_keys(scan, {"roots", "exclude", "extensions"}, "[scan]");
  if (const toml::node* roots = scan.get("roots")) {
    read_roots(nodes, *roots, manifest);
  }
  if (const toml::node* exclude = scan.get("exclude")) {
    manifest.exclude = nodes.strings_at(*exclude, "\"exclude\" in [scan]");
  }
  if (const toml::node* extensions = scan.get("extensions")) {
    read_extensions(nodes, nodes.table_at(*extensions, "\"extensions\" in [scan]"), manifest);
  }
}

}  // namespace tool
