#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tool/base/stage.h"
#include "tool/cache/fingerprint_history.h"
#include "tool/manifest/manifest.h"
#include "tool/results/test_results.h"
#include "tool/scan/scan.h"
#include "tool/trace/requirement_state.h"
#include "tool/trace/review_state.h"
#include "tool/trace/scope.h"

namespace tool {

// What the test results say of one piece of evidence of a stage judged by results: the outcome of the test
// cases it belongs to, or kNotRun when it lies in no test case of the results.
enum class EvidenceState { kPassed, kFailed, kSkipped, kNotRun };

// What the test results say of a stage with evidence: kVerified when a test of it passed and
// none failed, kFailed when one failed, kUnverified when none passed.
enum class StageState { kVerified, kFailed, kUnverified };

// "passed", "failed", "skipped", "not run"; "verified", "failed", "unverified".
std::string_view evidence_state_name(EvidenceState state);
std::string_view stage_state_name(StageState state);

// One tag that counts for a requirement's stage.
struct Evidence {
  // Project-relative with '/'.
  std::string path;
  // 1-based.
  std::size_t line = 0;
  // Only when test results were given, and only for a stage judged by results (unit, int).
  std::optional<EvidenceState> state;
  // The test cases it belongs to, as positions in TraceResults::tests.
  std::vector<std::size_t> tests;

  friend bool operator==(const Evidence&, const Evidence&) = default;
};

struct StageCoverage {
  bool required = false;
  // Sorted by path, then line; one entry per line.
  std::vector<Evidence> evidence;
  // Only when test results were given, for a stage judged by results with evidence.
  std::optional<StageState> state;
};

// A requirement in scope with what the project holds for each of its stages.
struct RequirementTrace {
  const Requirement* requirement = nullptr;
  // One per stage of the manifest's StageTable, indexed by stage_index().
  std::vector<StageCoverage> stages;

  const StageCoverage& stage(Stage s) const { return stages[stage_index(s)]; }

  // Every required stage has evidence.
  bool covered() const;

  // With test results: kFailed when a stage's test failed, kUnverified when a required unit
  // or int stage has no passing test, else kVerified; nothing without results or when no
  // unit or int stage has evidence.
  std::optional<StageState> state() const;
};

// failed_evidence and unverified_stage arise only when test results are given,
// missing_parent and missing_child only from the rules of a manifest's [types], and the last
// three only of stamps and [review].
enum class FindingCode {
  kMissingStage,
  kMalformedTag,
  kUnknownRequirement,
  kUnreadablePath,
  kFailedEvidence,
  kUnverifiedStage,
  kMissingParent,
  kMissingChild,
  kSuspectLink,
  kUnstampedLink,
  kUnreviewed,
};

// Every code, in the order above.
inline constexpr std::array kFindingCodes = {
    FindingCode::kMissingStage,   FindingCode::kMalformedTag,   FindingCode::kUnknownRequirement,
    FindingCode::kUnreadablePath, FindingCode::kFailedEvidence, FindingCode::kUnverifiedStage,
    FindingCode::kMissingParent,  FindingCode::kMissingChild,   FindingCode::kSuspectLink,
    FindingCode::kUnstampedLink,  FindingCode::kUnreviewed};

// "missing_stage", "malformed_tag", "unknown_requirement", "unreadable_path",
// "failed_evidence", "unverified_stage", "missing_parent", "missing_child", "suspect_link",
// "unstamped_link" or "unreviewed".
std::string_view finding_code_name(FindingCode code);

// Something to fix.
struct Finding {
  FindingCode code;
  // The requirement concerned: for unknown_requirement the undeclared id of the tag.
  std::optional<std::string> requirement_id;
  std::optional<Stage> stage;
  // Where to fix it: the file and line of a tag, the file that cannot be read, or, for a
  // finding about a requirement itself (a missing stage, parent or child), quillmark.toml at
  // the line of the requirement's id.
  std::optional<std::string> path;
  std::optional<std::size_t> line;
  // 1-based, in characters, where a tag starts, or for a finding about a requirement itself
  // where the value of its `id` does.
  std::optional<std::size_t> column;
  std::string message;
};

// The findings' words, the same in every report and in the editor: "tag [impl->X] names an
// undeclared requirement (did you mean "Y"?)" with the suggester's suggestion,
// each stage named by the project's `stages`,
std::string unknown_requirement_message(const StageTable& stages, Stage stage, std::string_view id,
                                        std::string_view suggestion);
// "malformed tag "[impl -> x]": no blanks ... (write tags as [stage->ID], ...)", listing the
// project's stages,
std::string malformed_tag_message(const MalformedTag& malformed, const StageTable& stages);
// "missing impl evidence",
std::string missing_stage_message(const StageTable& stages, Stage stage);
// and the way out of a missing stage: "(add a [impl->REQ-A-001] tag in a comment of ...)".
std::string missing_stage_hint(const StageTable& stages, std::string_view id, Stage stage);

// The column of a requirement's `id` value, for the findings about it; nothing when unknown
// (a requirement rebuilt from a report).
std::optional<std::size_t> id_column(const Requirement& requirement);

// Where a finding is, as editors read it: "path:line", with ":column" too when asked and
// known; quillmark.toml for a finding without a path.
std::string finding_place(const Finding& finding, bool with_column);

// A test case whose file two or more tagged files of the project could be: it is linked to
// none of them rather than to a guess.
struct AmbiguousTest {
  std::size_t test = 0;
  // Project-relative, sorted.
  std::vector<std::string> candidates;
};

// A line of unit or int tags that the rules give to two test cases: it is linked to none of
// them rather than to a guess.
struct AmbiguousTag {
  // Project-relative with '/'.
  std::string path;
  std::size_t line = 0;
  // The first unit or int tag of the line, "[unit->REQ-A]".
  std::string tag;
  // By position in TraceResults::tests, ascending.
  std::vector<std::size_t> tests;
};

// What the test results of a run add to a trace.
struct TraceResults {
  std::size_t files = 0;
  // As TestRun holds them.
  std::vector<TestCase> tests;
  // Whether a unit or int tag belongs to each test case, by position in `tests`.
  std::vector<bool> linked;
  // Test cases that passed in one results file and failed in another.
  std::vector<std::string> conflicts;
  std::vector<AmbiguousTest> ambiguous;
  // By path, then line.
  std::vector<AmbiguousTag> ambiguous_tags;

  std::size_t linked_count() const;
};

// What the hierarchy says of one requirement, in scope or not: its own state and that of
// it and every requirement under it, down the tree.
struct Standing {
  // requirement_state() of its own trace.
  RequirementState own = RequirementState::kCovered;
  // It counts as covered on its own (counts_as_covered of `own`), as the reports' "covered"
  // says: every required stage has evidence and no test of it fails or lacks a pass.
  bool covered = true;
  // It and every requirement that refines it, down the tree, are covered; obsolete ones
  // count for nothing.
  bool deep_covered = true;
  // The worst state in that subtree, worst first: failed, missing, unverified, covered,
  // verified.
  RequirementState deep_state = RequirementState::kCovered;
  // 1 for a requirement that refines none, else one more than its deepest parent's.
  std::size_t level = 1;
};

// The outcome of tracing a scope.
struct Trace {
  // In scope order.
  std::vector<RequirementTrace> requirements;
  // With the hierarchy, the requirements out of scope, in manifest order, traced as those in
  // scope are so that their standings can be worked out; no report lists them and no finding
  // is about them.
  std::vector<RequirementTrace> beyond_scope;
  // With the hierarchy (Manifest::uses_model), one per requirement of the manifest, by its
  // position in Manifest::requirements, in scope or not, so that a report can show the
  // parents and children of one in scope with their states; empty otherwise.
  std::vector<Standing> standings;
  // With the requirement model or stamps (Manifest::uses_model, TraceReview::in_use): each
  // requirement's fingerprint and review and the project's suspect links.
  std::optional<TraceReview> review;
  // The findings about requirements first, by requirement in scope order: its missing stages
  // by stage, then its missing parent and missing child; then the findings about files, by
  // path and line, those about links and reviews at quillmark.toml among them. None is about
  // an obsolete requirement. unknown_requirement only when the whole
  // project is in scope; malformed_tag and unreadable_path always, since they may hide evidence of
  // any requirement.
  std::vector<Finding> findings;
  // Links not followed because they lead out of the project: no finding, since a project
  // may link to system headers or a shared toolchain, but never left out in silence.
  std::vector<SkippedPath> skipped;
  std::size_t files_scanned = 0;
  // What the scan left out for want of a language (ScanResult::not_scanned).
  std::vector<NotScanned> not_scanned;
  // Only when test results were given.
  std::optional<TraceResults> results;
  // For people only, in the text report: what the scan noted (ScanResult::notes).
  std::vector<std::string> notes;
};

// Traces the requirements of `scope` and, with the hierarchy, every other one of the
// manifest for Trace::standings. With `history` (the cache's), a suspect link names the
// fields that changed.
Trace build_trace(const Manifest& manifest, const Scope& scope, const ScanResult& scan,
                  const FingerprintHistory* history = nullptr);

// Keeps only the requirements that lack evidence for `stage` (list --missing); findings
// stay as they are.
void keep_lacking(Trace& trace, Stage stage);

}  // namespace tool
