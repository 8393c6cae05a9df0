#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tool/interchange/interchange_notes.h"
#include "tool/manifest/errors.h"
#include "tool/manifest/extensions.h"
#include "tool/manifest/source.h"
#include "tool/base/stage.h"

namespace tool {

// The manifest's name; the tool reads it from the working directory, the project root.
inline constexpr std::string_view kManifestName = "quillmark.toml";

// The tool's own folder beside the manifest, where the cache lives: never scanned, since what
// it holds is the tool's and not the project's.
inline constexpr std::string_view kToolFolder = ".quillmark";

// A requirement's value of one declared attribute (`asil = "B"`).
struct AttributeValue {
  std::string name;
  std::string value;
};

// One entry of a requirement's `refines`: a declared parent, with the place of the entry
// for the findings and the editor that point at it.
struct ParentLink {
  std::string id;
  std::size_t line = 0;
  std::size_t column = 0;
  // The parent's short fingerprint written after the id ("SYS-001@77b0e1"): the version
  // of the parent this requirement was checked against. Not part of `id`.
  std::optional<std::string> stamp = std::nullopt;
};

// Where a requirement's `reviewed` stands and what it says.
struct ReviewedStamp {
  // 6 to 32 lowercase hex digits.
  std::string stamp;
  // The place of its value, 1-based, for the findings and for `quillmark review`.
  std::size_t line = 0;
  std::size_t column = 0;
};

// A link of an imported requirement that means something other than refines ("verifies",
// "conflicts with"): kept and shown, never part of the hierarchy.
struct RelatedLink {
  // The relation type's long name.
  std::string relation;
  // The requirement at its other end.
  std::string id;
};

// One [[requirements]] entry, or a requirement a [[sources]] file holds.
struct Requirement {
  // Letters, digits, '-', '_' and '.'; unique in the manifest.
  std::string id;
  std::optional<std::string> title;
  // One of [types] when the manifest has that table.
  std::optional<std::string> type;
  // Each stage at most once, in the order of Manifest::stages: doc, impl, unit, int, then
  // the declared ones.
  std::vector<Stage> required_stages;
  // The line of its `id`, where findings about it point, and the column its value starts
  // at (1-based, in characters).
  std::size_t line = 0;
  std::size_t column = 0;
  // The statement ("The system shall ..."), as written, line ends kept.
  std::optional<std::string> text;
  std::optional<std::string> rationale;
  // The declared attributes it sets, `status` among them, in the order [attributes]
  // declares them (status first when it is the built-in one).
  std::vector<AttributeValue> attributes;
  // Its parents, in the order written, each a declared id, without repeats.
  std::vector<ParentLink> refines;
  // `derived = true`: it has no parent on purpose, so its type's `refines` rule does not
  // ask for one.
  bool derived = false;
  // `reviewed = "3f2a9c"`: the short fingerprint of the version of its statement someone
  // reviewed. Not part of its fingerprint.
  std::optional<ReviewedStamp> reviewed;

  // The project-relative file it comes from (a [[sources]] file, where `line` is the line of
  // its element); empty for quillmark.toml.
  std::string file;
  // An imported requirement's links that are not refinements, in the file's order.
  std::vector<RelatedLink> related;

  // The file that declares it: `file`, or quillmark.toml.
  std::string_view declared_in() const { return file.empty() ? kManifestName : file; }
  // The value of attribute `name`, or null when it sets none.
  const std::string* attribute(std::string_view name) const;
  // Its status is "obsolete": listed, never judged.
  bool obsolete() const;
};

// One [attributes] entry, or the built-in `status`.
struct AttributeDefinition {
  std::string name;
  std::string description;
  // The values allowed, in the order declared; nothing for free text.
  std::optional<std::vector<std::string>> values;
  // `fingerprint = false`: its value is no part of a requirement's fingerprint, so
  // changing it makes no link suspect (an owner, a tracker's number).
  bool fingerprint = true;
};

// What [review] asks of the links to requirements and of the requirements themselves.
struct ReviewPolicy {
  // `stamps = "required"`: a tag or refines entry without a stamp is a finding.
  bool stamps_required = false;
  // `requirements = "required"`: a requirement not reviewed at its current fingerprint is a
  // finding.
  bool reviews_required = false;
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
  // `refines`: each requirement of this type refines at least one requirement of one of
  // these types, unless it is derived (else missing_parent).
  std::vector<std::string> refines;
  // `refined_by`: each requirement of this type is refined by at least one requirement of
  // one of these types (else missing_child).
  std::vector<std::string> refined_by;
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
  // The four built-in stages, then [stages] in the order written: every tag, requirement,
  // report and cache of the project names its stages by this table.
  StageTable stages;
  // The position in `requirements` of each id, so that lookups stay fast in a manifest of
  // many thousand requirements. parse_manifest fills it.
  std::map<std::string, std::size_t, std::less<>> requirement_positions;
  // The built-in `status` (or the one [attributes] redeclares) first, then [attributes] in
  // the order written.
  std::vector<AttributeDefinition> attributes;
  // By position in `requirements`: the positions of the requirements that refine it, in
  // manifest order. parse_manifest fills it; the hierarchy has no cycle.
  std::vector<std::vector<std::size_t>> children;
  // The manifest uses a key of the requirement model (text, rationale, attributes, status,
  // refines, derived, a type's refines or refined_by, [attributes], [stages]): reports then
  // carry the model's members. Without them every report is what it always was.
  bool uses_model = false;
  // [review], and what it says.
  ReviewPolicy review;
  // The manifest has [review], a `reviewed` or a stamp in `refines`: reports then carry the
  // fingerprints and reviews. (A stamped tag does as well; the trace knows of those.)
  bool uses_review = false;
  // [[sources]], in manifest order.
  std::vector<SourceDeclaration> sources;
  // A merge's manifest, rebuilt from shard reports that give each requirement's file and
  // line: it has no [[sources]] of its own, and its report must give them as well.
  bool places_from_reports = false;

  // The reports give each requirement's file and line (JSON `path`, `line`, `related`).
  bool reports_places() const { return !sources.empty() || places_from_reports; }
  // The project-relative files [[sources]] named and the scan read, in that order: inputs of
  // the manifest, never evidence.
  std::vector<std::string> source_files;
  // What the readers of those files could not use, in their order.
  std::vector<InterchangeWarning> source_warnings;

  // The requirement declared with `id`, or null.
  const Requirement* find_requirement(std::string_view id) const;
  // The group named `name`, or null.
  const Group* find_group(std::string_view name) const;
  // The definition of attribute `name`, or null.
  const AttributeDefinition* find_attribute(std::string_view name) const;
  // The requirements that refine `requirement`, in manifest order.
  std::vector<const Requirement*> children_of(const Requirement& requirement) const;
};

// The requirements of one file a [[sources]] entry names, made from what its reader gave
// (import_reqif, import_needs), for parse_manifest to add.
struct ImportedSource {
  // The [[sources]] entry's place in the manifest, for the errors about what it gives.
  SourcePosition where;
  // Project-relative.
  std::string file;
  std::vector<Requirement> requirements;
  // The attributes the file defines, each with its enumeration's values where it has them.
  std::vector<AttributeDefinition> attributes;
  std::vector<InterchangeWarning> warnings;
};

// Parses and checks manifest text; `file_name` is the name errors give. `imported` are the
// requirements of the [[sources]] files, added after the manifest's own and checked with
// them: ids unique across all, types and statuses declared, attributes of one set of values;
// then the hierarchy and the groups, which may name imported ids. Throws ManifestError naming
// the first fault and, where known, its file, line and column. Touches no file: the scan's
// read_manifest reads it and the sources from the project, and scan roots are checked
// against the disk later (resolve_roots).
Manifest parse_manifest(std::string_view text, std::string_view file_name = kManifestName,
                        std::vector<ImportedSource> imported = {});

// The [[sources]] entries of manifest text, checked as parse_manifest checks them, so that the
// scan knows which files to read before the whole manifest is checked. Throws ManifestError
// for a fault of the TOML or of those entries.
std::vector<SourceDeclaration> read_source_declarations(std::string_view text,
                                                        std::string_view file_name = kManifestName);

}  // namespace tool
