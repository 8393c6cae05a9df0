/*
 * Reads [scan] into the manifest: the roots to scan, the exclude patterns and the families that
 * file endings or names map to. All three keys are optional, and one left out adds nothing to the
 * manifest. exclude_fault and extension_fault only look at the text and return a message or
 * nothing; their callers add the place in the file and fail. A value is stored only after its own
 * checks, so the manifest gets no pattern or key that these refuse.
 */
#include <optional>
#include <string>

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
    // The position is kept with the root, whereas an exclude pattern is stored as bare text.
    manifest.roots.push_back({path, nodes.position(element.source())});
  }
}

// Why an exclude pattern can never do what it says, if it cannot.
std::optional<std::string> exclude_fault(std::string_view pattern) {
  if (pattern.empty()) {
    return std::string("an empty exclude pattern matches nothing (remove it)");
  }
  if (pattern.starts_with('/')) {
    std::string_view relative = pattern;
    // Strips every leading slash, so that the message can offer the corrected pattern:
    // "//build/out" is answered with "build/out".
    while (relative.starts_with('/')) {
      relative.remove_prefix(1);
    }
    return fmt::format(
        "exclude pattern \"{}\" starts with \"/\", but patterns are relative "
        "to the project root: write \"{}\"",
        pattern, relative);
  }
  if (const auto at = pattern.find_first_of("[]{}"); at != std::string_view::npos) {
    return fmt::format(
        "exclude pattern \"{}\" holds \"{}\", which exclude globs do not have: "
        "only \"*\", \"?\" and \"**\" are special (write one pattern per "
        "alternative, and \"?\" for any one character)",
        pattern, pattern[at]);
  }
  return std::nullopt;
}

void read_exclude(const ManifestNodes& nodes, const toml::node& exclude, Manifest& manifest) {
  for (const toml::node& element : nodes.array_at(exclude, "\"exclude\" in [scan]")) {
    const auto& pattern = nodes.string_at(element, "each entry of \"exclude\" in [scan]");
    if (const auto fault = exclude_fault(pattern)) {
      nodes.fail(element.source(), *fault);
    }
    manifest.exclude.push_back(pattern);
  }
}

// Why a key of [scan.extensions] can never match a file name, if it cannot. A key is an ending
// with its dot (".lua", ".h.in") or a whole file name ("Jenkinsfile", "config.h.in").
std::optional<std::string> extension_fault(std::string_view key) {
  // True of an empty key as well as of one made only of dots, such as "." or "..", since neither
  // holds another character.
  if (key.find_first_not_of('.') == std::string_view::npos) {
    return fmt::format(
        "key \"{}\" in [scan.extensions] names no file: write an ending with its dot, as in "
        "\".lua\" or \".h.in\", or a whole file name, as in \"Jenkinsfile\"",
        key);
  }
  if (key.find('/') != std::string_view::npos) {
    return fmt::format(
        "{} \"{}\" in [scan.extensions] can never match: a file name "
        "holds no \"/\" (exclude or root a directory instead)",
        key.starts_with('.') ? "extension" : "file name", key);
  }
  return std::nullopt;
}

void read_extensions(const ManifestNodes& nodes, const toml::table& extensions,
                     Manifest& manifest) {
  // toml++ iterates a table sorted by key, so with several bad keys the one reported is the first
  // by name, not the first in the file.
  for (const auto& [key, value] : extensions) {
    const std::string_view extension = key.str();
    if (const auto fault = extension_fault(extension)) {
      // Points at the key, as the key is at fault; an unknown family below points at the value
      // instead.
      nodes.fail(key.source(), *fault);
    }
    // Serves only the wording of the error: ".lua" is called an extension, "Jenkinsfile" a file
    // name.
    const std::string_view what = extension.starts_with('.') ? "extension" : "file name";
    const auto& name = nodes.string_at(value, fmt::format("the family of \"{}\"", extension));
    const auto family = parse_family(name);
    if (!family) {
      nodes.fail(value.source(), fmt::format("unknown family \"{}\" for {} \"{}\" (known "
                                             "families: {})",
                                             name, what, extension, family_names()));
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
    read_exclude(nodes, *exclude, manifest);
  }
  if (const toml::node* extensions = scan.get("extensions")) {
    read_extensions(nodes, nodes.table_at(*extensions, "\"extensions\" in [scan]"), manifest);
  }
}

}  // namespace tool
