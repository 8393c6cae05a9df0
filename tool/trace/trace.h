#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tool/manifest/manifest.h"
#include "tool/manifest/stage.h"
#include "tool/scan/scan.h"
#include "tool/trace/scope.h"

namespace tool {

// One tag that counts for a requirement's stage.
struct Evidence {
  // Project-relative with '/'.
  std::string path;
  // 1-based.
  std::size_t line = 0;

  friend bool operator==(const Evidence&, const Evidence&) = default;
};

struct StageCoverage {
  bool required = false;
  // Sorted by path, then line; one entry per line.
  std::vector<Evidence> evidence;
};

// A requirement in scope with what the project holds for each of its stages.
struct RequirementTrace {
  const Requirement* requirement = nullptr;
  // Indexed by stage_index().
  std::array<StageCoverage, kStageCount> stages;

  const StageCoverage& stage(Stage s) const { return stages[stage_index(s)]; }

  // Every required stage has evidence.
  bool covered() const;
};

enum class FindingCode { kMissingStage, kMalformedTag, kUnknownRequirement, kUnreadablePath };

// "missing_stage", "malformed_tag", "unknown_requirement" or "unreadable_path".
std::string_view finding_code_name(FindingCode code);

// Something to fix.
struct Finding {
  FindingCode code;
  // The requirement concerned: for unknown_requirement the undeclared id of the tag.
  std::optional<std::string> requirement_id;
  std::optional<Stage> stage;
  // Where to fix it: the file and line of a tag, the file that cannot be read, or, for a
  // missing stage, quillmark.toml at the line of the requirement's id.
  std::optional<std::string> path;
  std::optional<std::size_t> line;
  // 1-based, in characters, where a tag starts.
  std::optional<std::size_t> column;
  std::string message;
};

// Where a finding is, as editors read it: "path:line", with ":column" too when asked and
// known; quillmark.toml for a finding without a path.
std::string finding_place(const Finding& finding, bool with_column);

// The outcome of tracing a scope.
struct Trace {
  // In scope order.
  std::vector<RequirementTrace> requirements;
  // missing_stage first, by requirement in scope order and then by stage; then the findings
  // about files, by path and line. unknown_requirement only when the whole project is in
  // scope; malformed_tag and unreadable_path always, since they may hide evidence of any
  // requirement.
  std::vector<Finding> findings;
  // Links not followed because they lead out of the project: no finding, since a project
  // may link to system headers or a shared toolchain, but never left out in silence.
  std::vector<SkippedPath> skipped;
  std::size_t files_scanned = 0;
  // For people only, in the text report: what the scan noted (ScanResult::notes).
  std::vector<std::string> notes;
};

Trace build_trace(const Manifest& manifest, const Scope& scope, const ScanResult& scan);

// Keeps only the requirements that lack evidence for `stage` (list --missing); findings
// stay as they are.
void keep_lacking(Trace& trace, Stage stage);

}  // namespace tool
