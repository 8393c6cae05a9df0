/*
 * Builds diagnostics for source files from the tags in the index, and for the manifest from its
 * error or its requirements. FileDiagnostics prepares the suggester and fingerprints once; of()
 * uses them to build a file's entries and verdicts() to sum up the same judgements as text that
 * can be compared. Malformed tags come first in both, since they can be reported without a
 * manifest. manifest_diagnostics reports an error alone, and otherwise waits for the scan before
 * it judges refines stamps, missing stages and the hierarchy rules.
 */
#include "tool/lsp/diagnostics.h"

#include <fmt/format.h>

#include "tool/manifest/manifest.h"
#include "tool/trace/hierarchy.h"
#include "tool/trace/review_links.h"
#include "tool/trace/trace.h"

namespace tool::lsp {

namespace {

constexpr int kSeverityError = 1;

// code_actions finds these entries again by their "code" and the start line of their "range", so a
// change to either must be matched there. Callers with "data" to attach add it to the returned
// object.
json diagnostic(const TextRange& range, FindingCode code, const std::string& message) {
  return {{"range", to_json(range)},
          {"severity", kSeverityError},
          {"source", "quillmark"},
          {"code", finding_code_name(code)},
          {"message", message}};
}

// Each tag whose stamp is suspect, or missing where [review] requires one, marked from its
// "[" to its "]"; the data holds what the code action writes.
void add_stamp_diagnostics(const Workspace& workspace, const Source& source,
                           const Manifest& manifest, const ProjectFingerprints& fingerprints,
                           const TagScan& scan, json& diagnostics) {
  for (const Tag& tag : scan.tags) {
    const auto verdict = tag_stamp_verdict(manifest, fingerprints, tag);
    if (!verdict) {
      continue;
    }
    // The stamp is dereferenced only for a suspect link, where the tag has one; the other message
    // is for a tag without a stamp.
    const std::string message =
        verdict->code == FindingCode::kSuspectLink
            ? suspect_tag_message(manifest.stages.name(tag.stage), tag.id, *tag.stamp,
                                  verdict->current, change_since(nullptr, *tag.stamp, {}))
            : unstamped_tag_message(manifest.stages.name(tag.stage), tag.id);
    json entry =
        diagnostic(workspace.tag_range(source, tag.line, tag.column), verdict->code, message);
    entry["data"] = {
        {"id", tag.id}, {"stage", manifest.stages.name(tag.stage)}, {"stamp", verdict->current}};
    diagnostics.push_back(std::move(entry));
  }
}

// Each refines entry whose stamp is not its parent's current fingerprint, marked over its
// string.
void add_refines_diagnostics(const Workspace& workspace, const Manifest& manifest,
                             json& diagnostics) {
  const ProjectFingerprints fingerprints(manifest);
  const std::string& text = workspace.index.manifest_text();
  const LineIndex& lines = workspace.index.manifest_lines();
  for (const Requirement& requirement : manifest.requirements) {
    for (const ParentLink& link : requirement.refines) {
      // An entry without a stamp is passed over here, and so is a link with an obsolete
      // requirement at either end.
      const auto parent = manifest.requirement_positions.find(link.id);
      if (!link.stamp || requirement.obsolete() ||
          manifest.requirements[parent->second].obsolete() ||
          stamp_matches(*link.stamp, fingerprints.known(parent->second))) {
        continue;
      }
      // Manifest lines count from 1 and protocol lines from 0. A line of 0 stays 0, because
      // subtracting 1 from the unsigned value would wrap round.
      const std::size_t line = link.line == 0 ? 0 : link.line - 1;
      const std::string_view line_text = lines.line_text(text, line);
      // `begin` is a byte offset, as are the sizes added to it below. For the id REQ-A-001 (9
      // bytes) and the stamp 3f2a9c (6) the mark is 9 + 6 + 3 = 18 bytes long, cut at the end of
      // the line; both ends are then converted to the client's units.
      const std::size_t begin = bytes_for_column(line_text, link.column);
      // The entry's quotes and what they hold: id, "@" and stamp.
      const std::size_t end =
          std::min(line_text.size(), begin + link.id.size() + link.stamp->size() + 3);
      const std::string& current = fingerprints.stamp(parent->second);
      json entry =
          diagnostic(TextRange{{line, units_in(line_text.substr(0, begin), workspace.encoding)},
                               {line, units_in(line_text.substr(0, end), workspace.encoding)}},
                     FindingCode::kSuspectLink,
                     suspect_parent_message(requirement.id, link.id, *link.stamp, current,
                                            change_since(nullptr, *link.stamp, {})));
      entry["data"] = {{"id", link.id}, {"stamp", current}};
      diagnostics.push_back(std::move(entry));
    }
  }
}

}  // namespace

// Without a manifest both optionals stay empty, and of() and verdicts() return before they would
// dereference them.
FileDiagnostics::FileDiagnostics(const Workspace& workspace) : workspace_(workspace) {
  if (const Manifest* manifest = workspace.index.manifest()) {
    suggester_.emplace(*manifest);
    fingerprints_.emplace(*manifest);
  }
}

json FileDiagnostics::of(const std::string& path) {
  json diagnostics = json::array();
  const TagScan* scan = workspace_.index.file(path);
  if (scan == nullptr) {
    return diagnostics;
  }
  const Source source = workspace_.source(path);
  for (const MalformedTag& malformed : scan->malformed) {
    diagnostics.push_back(diagnostic(workspace_.tag_range(source, malformed.line, malformed.column),
                                     FindingCode::kMalformedTag,
                                     malformed_tag_message(malformed, workspace_.index.stages())));
  }
  const Manifest* manifest = workspace_.index.manifest();
  if (manifest == nullptr) {
    return diagnostics;
  }
  for (const Tag& tag : scan->tags) {
    // A declared id is left to add_stamp_diagnostics below, so this loop reports undeclared ones
    // alone.
    if (manifest->find_requirement(tag.id) != nullptr) {
      continue;
    }
    const std::string& nearest = suggester_->nearest_id(tag.id);
    json entry = diagnostic(workspace_.tag_range(source, tag.line, tag.column),
                            FindingCode::kUnknownRequirement,
                            unknown_requirement_message(manifest->stages, tag.stage, tag.id,
                                                        suggester_->suggestion_for(tag.id)));
    entry["data"] = {{"id", tag.id}, {"stage", manifest->stages.name(tag.stage)}};
    // The key is left out, not set to an empty string, when no declared id is near enough.
    if (!nearest.empty()) {
      entry["data"]["suggestion"] = nearest;
    }
    diagnostics.push_back(std::move(entry));
  }
  add_stamp_diagnostics(workspace_, source, *manifest, *fingerprints_, *scan, diagnostics);
  return diagnostics;
}

// This has to keep step with of(): a new kind of finding there needs its own text here, or a
// manifest edit that changes it would go unnoticed. An undeclared id gives a line such as "unknown
// 12:5 REQ-A-010 REQ-A-001", so a different nearest id changes the result, as a different current
// stamp does for a stamp verdict.
std::string FileDiagnostics::verdicts(const TagScan& scan) {
  std::string verdicts;
  for (const MalformedTag& malformed : scan.malformed) {
    verdicts += fmt::format("malformed {}:{}\n", malformed.line, malformed.column);
  }
  const Manifest* manifest = workspace_.index.manifest();
  if (manifest == nullptr) {
    return verdicts;
  }
  for (const Tag& tag : scan.tags) {
    if (manifest->find_requirement(tag.id) == nullptr) {
      verdicts += fmt::format("unknown {}:{} {} {}\n", tag.line, tag.column, tag.id,
                              suggester_->nearest_id(tag.id));
    } else if (const auto stamp = tag_stamp_verdict(*manifest, *fingerprints_, tag)) {
      verdicts += fmt::format("{} {}:{} {}\n", finding_code_name(stamp->code), tag.line, tag.column,
                              stamp->current);
    }
  }
  return verdicts;
}

json manifest_diagnostics(const Workspace& workspace, const ManifestError* error, bool scanned) {
  json diagnostics = json::array();
  if (error != nullptr && error->where().path != kManifestName) {
    // A fault of a [[sources]] file: shown on the manifest's first line, its place first.
    diagnostics.push_back({{"range", to_json(TextRange{{0, 0}, {0, 1}})},
                           {"severity", kSeverityError},
                           {"source", "quillmark"},
                           {"code", "manifest_error"},
                           {"message", error->what()}});
    return diagnostics;
  }
  // While there is an error nothing further is judged, whatever manifest the index holds.
  if (error != nullptr) {
    const Source source = workspace.source(kManifestName);
    const SourcePosition& where = error->where();
    const std::size_t line = where.line == 0 ? 0 : where.line - 1;
    const std::string_view text = source.lines.line_text(source.text, line);
    const std::size_t begin = where.column == 0 ? 0 : bytes_for_column(text, where.column);
    // If the error stands at the end of a line of 10 units, start is 10 and end is max(11, 10) =
    // 11, so the range is never empty. A column of 0 marks the line from its start.
    const std::size_t start = units_in(text.substr(0, begin), workspace.encoding);
    // The whole rest of the line, so that the mark is seen even at its end.
    const std::size_t end = std::max(start + 1, units_in(text, workspace.encoding));
    diagnostics.push_back({{"range", to_json(TextRange{{line, start}, {line, end}})},
                           {"severity", kSeverityError},
                           {"source", "quillmark"},
                           {"code", "manifest_error"},
                           {"message", error->message()}});
    return diagnostics;
  }
  const Manifest* manifest = workspace.index.manifest();
  // Until the project has been scanned, evidence that exists may not be in the index yet, and its
  // stages would be marked as missing.
  if (manifest == nullptr || !scanned) {
    return diagnostics;
  }
  add_refines_diagnostics(workspace, *manifest, diagnostics);
  const HierarchyRules rules(*manifest);
  for (const Requirement& requirement : manifest->requirements) {
    // An obsolete requirement is listed, never judged; one a [[sources]] file declares is
    // not in the manifest.
    if (requirement.obsolete() || !requirement.file.empty()) {
      continue;
    }
    // A null result and a count of zero both mean that the stage is missing; a single piece of
    // evidence is enough. Each missing stage gets an entry of its own, so a requirement that lacks
    // two is marked twice over the same range.
    const IdEvidence* evidence = workspace.index.evidence(requirement.id);
    for (Stage stage : requirement.required_stages) {
      if (evidence != nullptr && evidence->count(stage) > 0) {
        continue;
      }
      const StageTable& stages = manifest->stages;
      json entry = diagnostic(workspace.requirement_range(requirement), FindingCode::kMissingStage,
                              missing_stage_message(stages, stage) + " " +
                                  missing_stage_hint(stages, requirement.id, stage));
      entry["data"] = {{"id", requirement.id}, {"stage", stages.name(stage)}};
      diagnostics.push_back(std::move(entry));
    }
    // These findings come on top of the missing stages: a requirement can have both, and its
    // evidence plays no part in whether the rules are consulted.
    for (const Finding& finding : rules.findings_for(requirement)) {
      diagnostics.push_back(
          diagnostic(workspace.requirement_range(requirement), finding.code, finding.message));
    }
  }
  return diagnostics;
}

}  // namespace tool::lsp
