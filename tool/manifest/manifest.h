#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tool/manifest/errors.h"
#include "tool/manifest/extensions.h"
#include "tool/base/stage.h"

namespace tool {

// The manifest's name; the tool reads it from the working directory, the project root.
inline constexpr std::string_view kManifestName = "quillmark.toml";

// The tool's own folder beside the manifest, where the cache lives: never scanned, since what
// it holds is the tool's and not the project's.
inline constexpr std::string_view kToolFolder = ".quillmark";

// One [[requirements]] entry.
struct Requirement {
  // Letters, digits, '-', '_' and '.'; unique in the manifest.
  std::string id;
  std::optional<std::string> title;
  // One of [types] when the manifest has that table.
  std::optional<std::string> type;
  // Each stage at most once, in the order doc, impl, unit, int.
  std::vector<Stage> required_stages;
  // The line of its `id`, where findings about it point, and the column its value starts
  // at (1-based, in characters).
  std::size_t line = 0;
  std::size_t column = 0;
};

// One [[groups]] entry: a named list of declared requirement ids.
struct Group {
  std::string name;
  // In the order the manifest lists them, without repeats.
  std::vector<std::string> requirements;
};

// One entry of [scan] roots, as written, with its place for error messages.
struct ScanRoot {
  std::string path;
  SourcePosition where;
};

// One entry of [results] paths: a glob over project-relative paths of JUnit XML files.
struct ResultsPattern {
  std::string pattern;
  SourcePosition where;
};

// One [types] entry.
struct RequirementType {
  std::string name;
  std::string description;
};

// A parsed and checked quillmark.toml. Every id a group names is declared, every type a
// requirement names is declared (when [types] exists), every family is known.
struct Manifest {
  // Directories scanned recursively; empty when [scan] has no `roots` (then the project
  // root is scanned).
  std::vector<ScanRoot> roots;
  // Globs over project-relative paths ("docs/plans/*"); matching paths are never read.
  std::vector<std::string> exclude;
  // The built-in extension table with [scan.extensions] applied.
  ExtensionMap extensions;
  // [types], sorted by name; absent when the manifest has no [types] table.
  std::optional<std::vector<RequirementType>> types;
  // In manifest order.
  std::vector<Requirement> requirements;
  // In manifest order.
  std::vector<Group> groups;
  // [results] paths, in manifest order; empty when there is no [results] table.
  std::vector<ResultsPattern> results;
  // The position in `requirements` of each id, so that lookups stay fast in a manifest of
  // many thousand requirements. parse_manifest fills it.
  std::map<std::string, std::size_t, std::less<>> requirement_positions;

  // The requirement declared with `id`, or null.
  const Requirement* find_requirement(std::string_view id) const;
  // The group named `name`, or null.
  const Group* find_group(std::string_view name) const;
};

// Parses and checks manifest text; `file_name` is the name errors give. Throws
// ManifestError naming the first fault and, where known, its line and column. Touches no
// file: the scan's read_manifest reads it from the project, and scan roots are checked
// against the disk later (resolve_roots).
Manifest parse_manifest(std::string_view text, std::string_view file_name = kManifestName);

}  // namespace tool
