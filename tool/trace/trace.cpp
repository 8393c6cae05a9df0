/*
 * Joins the manifest's requirements with the tags a scan found and turns what is lacking into
 * findings. build_trace() makes an empty trace per requirement, indexes the traces by id, and
 * sends each file's tags through that index, so that a tag becomes either evidence or, for an
 * undeclared id, a finding. Findings about files gather in a list of their own, are sorted there
 * and follow those about requirements. The remaining functions word findings, name codes and
 * states, and sum up a requirement's stages.
 */
#include "tool/trace/trace.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "tool/trace/hierarchy.h"
#include "tool/trace/review_links.h"
#include "tool/trace/suggest.h"

namespace tool {

namespace {

using TraceIndex = std::unordered_map<std::string_view, RequirementTrace*>;

// Gives the trace one slot per stage of the table, required or not, so that stage_index() of any
// stage in it is a valid position. The trace keeps a pointer to `requirement`, which must outlive
// it.
RequirementTrace start_trace(const Requirement& requirement, const StageTable& stages) {
  RequirementTrace trace{&requirement, std::vector<StageCoverage>(stages.size())};
  for (Stage stage : requirement.required_stages) {
    trace.stages[stage_index(stage)].required = true;
  }
  return trace;
}

void add_evidence(StageCoverage& coverage, const std::string& path, std::size_t line) {
  const Evidence evidence{path, line, std::nullopt, {}};
  // Two tags of one stage on a line are one piece of evidence.
  if (coverage.evidence.empty() || coverage.evidence.back() != evidence) {
    coverage.evidence.push_back(evidence);
  }
}

// One finding in place of those about a file past kListedPerFile, at the first of them.
void add_unlisted(FindingCode code, const std::string& path, const Unlisted& unlisted,
                  std::string_view what, std::vector<Finding>& findings) {
  if (unlisted.count > 0) {
    findings.push_back({code, std::nullopt, std::nullopt, path, unlisted.first_line, std::nullopt,
                        fmt::format("{} more {} from here on are not listed (at most {} per file)",
                                    unlisted.count, what, kListedPerFile)});
  }
}

// Tags that name an indexed requirement become evidence, also for requirements beyond the scope
// when the index holds them. Malformed tags are reported whatever the scope.
void add_file_findings(const Manifest& manifest, bool whole_project, const FileScan& file,
                       const TraceIndex& index, IdSuggester& suggester,
                       std::vector<Finding>& findings) {
  std::size_t unknown = 0;
  Unlisted unknown_unlisted;
  for (const Tag& tag : file.tags) {
    const auto found = index.find(tag.id);
    if (found != index.end()) {
      // The index points at the traces themselves, so this writes straight into the Trace being
      // built.
      add_evidence(found->second->stages[stage_index(tag.stage)], file.path, tag.line);
    } else if (whole_project && manifest.find_requirement(tag.id) == nullptr) {
      // The count before this tag is compared: with a limit of 3 and five unknown tags, the first
      // three are listed, and the fourth and fifth are only counted, giving one finding "2 more"
      // at the line of the fourth.
      if (unknown++ >= kListedPerFile) {
        unknown_unlisted.add(tag.line);
        continue;
      }
      findings.push_back({FindingCode::kUnknownRequirement, tag.id, tag.stage, file.path, tag.line,
                          tag.column,
                          unknown_requirement_message(manifest.stages, tag.stage, tag.id,
                                                      suggester.suggestion_for(tag.id))});
    }
  }
  add_unlisted(FindingCode::kUnknownRequirement, file.path, unknown_unlisted,
               "tags naming undeclared requirements", findings);
  // No limit is applied here: the scan already split these into the listed ones and
  // malformed_unlisted.
  for (const MalformedTag& malformed : file.malformed) {
    findings.push_back({FindingCode::kMalformedTag, std::nullopt, std::nullopt, file.path,
                        malformed.line, malformed.column,
                        malformed_tag_message(malformed, manifest.stages)});
  }
  add_unlisted(FindingCode::kMalformedTag, file.path, file.malformed_unlisted, "malformed tags",
               findings);
}

}  // namespace

// A requirement without required stages is covered. Test results play no part.
bool RequirementTrace::covered() const {
  return std::none_of(stages.begin(), stages.end(), [](const StageCoverage& coverage) {
    return coverage.required && coverage.evidence.empty();
  });
}

// `suggestion` is appended with nothing in between, so it has to bring its own leading blank, or
// be empty.
std::string unknown_requirement_message(const StageTable& stages, Stage stage, std::string_view id,
                                        std::string_view suggestion) {
  return fmt::format("tag [{}->{}] names an undeclared requirement{}", stages.name(stage), id,
                     suggestion);
}

std::string malformed_tag_message(const MalformedTag& malformed, const StageTable& stages) {
  return fmt::format("malformed tag \"{}\": {} (write tags as [stage->ID], stage one of {})",
                     malformed.text, malformed.reason, stages.names());
}

std::string missing_stage_message(const StageTable& stages, Stage stage) {
  return fmt::format("missing {} evidence", stages.name(stage));
}

std::string missing_stage_hint(const StageTable& stages, std::string_view id, Stage stage) {
  return fmt::format("(add a [{}->{}] tag in {})", stages.name(stage), id,
                     stages.evidence_place(stage));
}

std::optional<StageState> RequirementTrace::state() const {
  std::optional<StageState> state;
  for (const StageCoverage& coverage : stages) {
    if (!coverage.state) {
      continue;
    }
    // A failure decides at once, even in a stage that is not required.
    if (*coverage.state == StageState::kFailed) {
      return StageState::kFailed;
    }
    // Replaces an earlier kVerified, and no later stage but a failed one changes it again. An
    // unverified stage that is not required falls to the branch below and counts as verified.
    if (*coverage.state == StageState::kUnverified && coverage.required) {
      state = StageState::kUnverified;
    } else if (!state) {
      state = StageState::kVerified;
    }
  }
  return state;
}

std::string_view finding_code_name(FindingCode code) {
  switch (code) {
    case FindingCode::kMissingStage:
      return "missing_stage";
    case FindingCode::kMalformedTag:
      return "malformed_tag";
    case FindingCode::kUnknownRequirement:
      return "unknown_requirement";
    case FindingCode::kUnreadablePath:
      return "unreadable_path";
    case FindingCode::kFailedEvidence:
      return "failed_evidence";
    case FindingCode::kUnverifiedStage:
      return "unverified_stage";
    case FindingCode::kMissingParent:
      return "missing_parent";
    case FindingCode::kMissingChild:
      return "missing_child";
    case FindingCode::kSuspectLink:
      return "suspect_link";
    case FindingCode::kUnstampedLink:
      return "unstamped_link";
    case FindingCode::kUnreviewed:
      return "unreviewed";
  }
  return "unknown";
}

std::string_view evidence_state_name(EvidenceState state) {
  switch (state) {
    case EvidenceState::kPassed:
      return "passed";
    case EvidenceState::kFailed:
      return "failed";
    case EvidenceState::kSkipped:
      return "skipped";
    case EvidenceState::kNotRun:
      return "not run";
  }
  return "unknown";
}

std::string_view stage_state_name(StageState state) {
  switch (state) {
    case StageState::kVerified:
      return "verified";
    case StageState::kFailed:
      return "failed";
    case StageState::kUnverified:
      return "unverified";
  }
  return "unknown";
}

std::size_t TraceResults::linked_count() const {
  return static_cast<std::size_t>(std::count(linked.begin(), linked.end(), true));
}

std::optional<std::size_t> id_column(const Requirement& requirement) {
  // Columns are 1-based, so 0 stands for an unknown one.
  return requirement.column == 0 ? std::nullopt : std::optional<std::size_t>(requirement.column);
}

std::string finding_place(const Finding& finding, bool with_column) {
  std::string place = finding.path.value_or(std::string(kManifestName));
  // A column is written only after a line: "a.cpp:12:5", "a.cpp:12" or "a.cpp", never a column
  // alone.
  if (finding.line) {
    place += fmt::format(":{}", *finding.line);
    if (with_column && finding.column) {
      place += fmt::format(":{}", *finding.column);
    }
  }
  return place;
}

Trace build_trace(const Manifest& manifest, const Scope& scope, const ScanResult& scan,
                  const FingerprintHistory* history) {
  Trace trace;
  trace.files_scanned = scan.files_scanned;
  trace.not_scanned = scan.not_scanned;
  trace.skipped = scan.skipped;
  trace.notes = scan.notes;
  for (const InterchangeWarning& warning : manifest.source_warnings) {
    trace.notes.push_back(describe(warning));
  }
  trace.requirements.reserve(scope.effective_ids.size());
  TraceIndex index;
  for (const auto& id : scope.effective_ids) {
    // Each id in the scope has to be declared in the manifest, as the lookup's result is
    // dereferenced directly.
    trace.requirements.push_back(start_trace(*manifest.find_requirement(id), manifest.stages));
  }
  // Pointers are taken only once the vector is complete, since growth would move its elements.
  // From here to the end of the file loop, trace.requirements must not change size. The keys are
  // views of ids held by the manifest.
  for (auto& requirement : trace.requirements) {
    index.emplace(requirement.requirement->id, &requirement);
  }
  if (manifest.uses_model) {
    for (const Requirement& requirement : manifest.requirements) {
      // The index holds just the scope's ids at this point, so this picks out the others. They are
      // indexed in a second loop because beyond_scope may reallocate while it grows.
      if (!index.contains(requirement.id)) {
        trace.beyond_scope.push_back(start_trace(requirement, manifest.stages));
      }
    }
    for (auto& requirement : trace.beyond_scope) {
      index.emplace(requirement.requirement->id, &requirement);
    }
  }

  std::vector<Finding> file_findings;
  const bool whole_project = scope.request.is_whole_project();
  IdSuggester suggester(manifest);
  for (const FileScan& file : scan.files) {
    add_file_findings(manifest, whole_project, file, index, suggester, file_findings);
  }
  for (const UnreadablePath& path : scan.unreadable) {
    file_findings.push_back(
        {FindingCode::kUnreadablePath, std::nullopt, std::nullopt, path.path, std::nullopt,
         std::nullopt,
         fmt::format("cannot read: {} (its tags, if any, are not counted)", path.reason)});
  }
  // Comes before the sort, so that what it adds to file_findings takes its place by path and line.
  add_review_findings(manifest, scan, history, trace, file_findings);
  // Files come in path order already; this settles ties between the kinds of finding.
  std::stable_sort(file_findings.begin(), file_findings.end(),
                   [](const Finding& a, const Finding& b) {
                     // Each finding here needs a path. One without a line, such as an unreadable
                     // path, sorts before those with a line in the same file. Columns are not
                     // compared: on one line, an unknown requirement stays ahead of a malformed
                     // tag because it was added first.
                     return std::tie(*a.path, a.line) < std::tie(*b.path, b.line);
                   });

  const HierarchyRules rules(manifest);
  for (const auto& requirement : trace.requirements) {
    // An obsolete requirement keeps its trace and evidence but yields no finding.
    if (requirement.requirement->obsolete()) {
      continue;
    }
    for (Stage stage : manifest.stages.all()) {
      const auto& coverage = requirement.stage(stage);
      if (coverage.required && coverage.evidence.empty()) {
        trace.findings.push_back(
            {FindingCode::kMissingStage, requirement.requirement->id, stage,
             std::string(requirement.requirement->declared_in()), requirement.requirement->line,
             id_column(*requirement.requirement), missing_stage_message(manifest.stages, stage)});
      }
    }
    // Added after the missing stages of the same requirement, which keeps its findings together.
    auto links = rules.findings_for(*requirement.requirement);
    std::move(links.begin(), links.end(), std::back_inserter(trace.findings));
  }
  std::move(file_findings.begin(), file_findings.end(), std::back_inserter(trace.findings));
  // Needs the finished evidence of the requirements in scope and beyond it, so it follows the file
  // loop.
  stand_requirements(manifest, trace);
  return trace;
}

// Looks at evidence alone: a requirement stays even where `stage` is not required of it. Erasing
// moves the remaining elements, so pointers into trace.requirements do not survive this call.
void keep_lacking(Trace& trace, Stage stage) {
  std::erase_if(trace.requirements, [&](const RequirementTrace& requirement) {
    return !requirement.stage(stage).evidence.empty();
  });
}

}  // namespace tool
