/*
 * Turns a run's test outcomes into states for the evidence, stages and requirements of a trace,
 * and rebuilds its list of findings. Control enters at verify_trace, which links test cases to
 * tags, judges each requirement bottom up from test to evidence to stage, and stores the results
 * in the trace. Only then are findings added and standings worked out, since both come after the
 * judging. Test cases are passed around as indices into one vector of tests, so its order must not
 * change once the links are built.
 */
#include "tool/trace/verify.h"

#include <algorithm>
#include <iterator>

#include <fmt/format.h>

#include "tool/trace/hierarchy.h"
#include "tool/trace/test_links.h"

namespace tool {

namespace {

// Folds the outcomes of the linked tests into one state by precedence, not by count: one failed
// and five passed give failed, one passed and one skipped give passed. Anything neither failed nor
// passed ends as skipped. Each index in linked must be valid for tests.
EvidenceState state_of(const std::vector<TestCase>& tests, const std::vector<std::size_t>& linked) {
  if (linked.empty()) {
    return EvidenceState::kNotRun;
  }
  const auto any = [&](TestOutcome outcome) {
    return std::any_of(linked.begin(), linked.end(),
                       [&](std::size_t test) { return tests[test].outcome == outcome; });
  };
  if (any(TestOutcome::kFailed)) {
    return EvidenceState::kFailed;
  }
  return any(TestOutcome::kPassed) ? EvidenceState::kPassed : EvidenceState::kSkipped;
}

// One passing piece of evidence verifies the stage even if others were skipped or not run, but a
// single failed one overrides it. Empty coverage would come out unverified; judge skips that case
// before calling.
StageState stage_state(const StageCoverage& coverage) {
  const auto any = [&](EvidenceState state) {
    return std::any_of(coverage.evidence.begin(), coverage.evidence.end(),
                       [&](const Evidence& evidence) { return evidence.state == state; });
  };
  if (any(EvidenceState::kFailed)) {
    return StageState::kFailed;
  }
  return any(EvidenceState::kPassed) ? StageState::kVerified : StageState::kUnverified;
}

Finding failed_evidence(const StageTable& stages, const RequirementTrace& requirement, Stage stage,
                        const Evidence& evidence, const std::vector<TestCase>& tests) {
  // One finding covers the whole piece of evidence, so several failing tests are joined in its
  // message, as in: test "a" failed: x; test "b" failed. Linked tests with other outcomes are left
  // out.
  std::vector<std::string> failures;
  for (std::size_t test : evidence.tests) {
    if (tests[test].outcome == TestOutcome::kFailed) {
      const TestCase& failed = tests[test];
      failures.push_back(
          failed.message.empty()
              ? fmt::format("test \"{}\" failed", failed.display_name())
              : fmt::format("test \"{}\" failed: {}", failed.display_name(), failed.message));
    }
  }
  return {FindingCode::kFailedEvidence,
          requirement.requirement->id,
          stage,
          evidence.path,
          evidence.line,
          std::nullopt,
          fmt::format("{} evidence of {}: {}", stages.name(stage), requirement.requirement->id,
                      fmt::join(failures, "; "))};
}

Finding unverified_stage(const StageTable& stages, const RequirementTrace& requirement,
                         Stage stage) {
  // After stage_state has returned unverified, no evidence is passed or failed, so these two
  // counts add up to the evidence total: of 3 pieces, for instance, 2 skipped and 1 in no test
  // case.
  std::size_t skipped = 0;
  std::size_t not_run = 0;
  for (const Evidence& evidence : requirement.stage(stage).evidence) {
    skipped += evidence.state == EvidenceState::kSkipped ? 1U : 0U;
    not_run += evidence.state == EvidenceState::kNotRun ? 1U : 0U;
  }
  return {FindingCode::kUnverifiedStage,
          requirement.requirement->id,
          stage,
          std::string(requirement.requirement->declared_in()),
          requirement.requirement->line,
          id_column(*requirement.requirement),
          fmt::format("{}: no passing {} test: of its {} evidence, {} skipped, {} in no test "
                      "case of the results",
                      requirement.requirement->id, stages.name(stage),
                      requirement.stage(stage).evidence.size(), skipped, not_run)};
}

bool about_requirement(const Finding& finding) {
  return finding.code == FindingCode::kMissingStage ||
         finding.code == FindingCode::kMissingParent || finding.code == FindingCode::kMissingChild;
}

// The requirement-level findings in requirement and stage order, the missing stages that
// build_trace found among the unverified ones and its missing parents and children after
// them; then the findings about files, the failed evidence among them, by path and line.
// An obsolete requirement is judged by nothing.
void add_findings(Trace& trace, const StageTable& stages) {
  const auto& tests = trace.results->tests;
  // The partition must be stable because the walk below consumes the requirement-level findings in
  // their existing order through a single cursor.
  auto file_level =
      std::stable_partition(trace.findings.begin(), trace.findings.end(), about_requirement);
  std::vector<Finding> missing(std::make_move_iterator(trace.findings.begin()),
                               std::make_move_iterator(file_level));
  std::vector<Finding> files(std::make_move_iterator(file_level),
                             std::make_move_iterator(trace.findings.end()));
  std::vector<Finding> findings;
  auto next_missing = missing.begin();
  for (const RequirementTrace& requirement : trace.requirements) {
    if (requirement.requirement->obsolete()) {
      continue;
    }
    for (Stage stage : stages.all()) {
      const StageCoverage& coverage = requirement.stage(stage);
      // Required coverage without evidence takes the next finding at the cursor, so this loop must
      // visit requirements and stages in the order in which those findings were made.
      if (coverage.required && coverage.evidence.empty() && next_missing != missing.end()) {
        findings.push_back(std::move(*next_missing++));
      } else if (coverage.required && coverage.state == StageState::kUnverified) {
        findings.push_back(unverified_stage(stages, requirement, stage));
      }
      for (const Evidence& evidence : coverage.evidence) {
        if (evidence.state == EvidenceState::kFailed) {
          files.push_back(failed_evidence(stages, requirement, stage, evidence, tests));
        }
      }
    }
    // What remains for this requirement are its missing parents and children. Stopping at a
    // missing stage or another id leaves the cursor at the start of a later requirement's
    // findings.
    while (next_missing != missing.end() && next_missing->code != FindingCode::kMissingStage &&
           next_missing->requirement_id == requirement.requirement->id) {
      findings.push_back(std::move(*next_missing++));
    }
  }
  // Each finding here must have a path, since it is dereferenced. On equal path and line,
  // stability keeps findings already in the trace ahead of the failed evidence appended above.
  std::stable_sort(files.begin(), files.end(), [](const Finding& a, const Finding& b) {
    return std::tie(*a.path, a.line) < std::tie(*b.path, b.line);
  });
  std::move(files.begin(), files.end(), std::back_inserter(findings));
  trace.findings = std::move(findings);
}

// Judges the stages of one traced requirement.
void judge(RequirementTrace& requirement, const TestLinks& links, const StageTable& stages,
           const std::vector<TestCase>& tests) {
  for (Stage stage : stages.all()) {
    StageCoverage& coverage = requirement.stages[stage_index(stage)];
    // A stage skipped here keeps the state it already had.
    if (!stages.judged_by_results(stage) || coverage.evidence.empty()) {
      continue;
    }
    for (Evidence& evidence : coverage.evidence) {
      evidence.tests = links.owners_at(evidence.path, evidence.line).tests;
      evidence.state = state_of(tests, evidence.tests);
    }
    coverage.state = stage_state(coverage);
  }
}

}  // namespace

void verify_trace(Trace& trace, TestRun run, const ScanResult& scan, const Manifest& manifest,
                  const ProjectFiles& project) {
  const StageTable& stages = manifest.stages;
  // Must be built before run.tests is moved from below. The move keeps the order of the tests, so
  // the indices held by the links also fit results.tests.
  const TestLinks links(run.tests, scan, manifest.extensions, stages, project);
  TraceResults results{
      run.files, std::move(run.tests), {}, std::move(run.conflicts), links.ambiguous(), {}};
  results.linked.assign(results.tests.size(), false);
  // Walks the scanned tags rather than the evidence of the trace, so a test counts as linked even
  // if its tag's id belongs to no traced requirement.
  for (const FileScan& file : scan.files) {
    for (const Tag& tag : file.tags) {
      if (!stages.judged_by_results(tag.stage)) {
        continue;
      }
      const TagOwners& owners = links.owners_at(file.path, tag.line);
      for (std::size_t test : owners.tests) {
        results.linked[test] = true;
      }
      const bool line_reported = !results.ambiguous_tags.empty() &&
                                 results.ambiguous_tags.back().path == file.path &&
                                 results.ambiguous_tags.back().line == tag.line;
      if (!owners.rivals.empty() && !line_reported) {
        results.ambiguous_tags.push_back({file.path, tag.line,
                                          fmt::format("[{}->{}]", stages.name(tag.stage), tag.id),
                                          owners.rivals});
      }
    }
  }
  for (auto* traces : {&trace.requirements, &trace.beyond_scope}) {
    for (RequirementTrace& requirement : *traces) {
      judge(requirement, links, stages, results.tests);
    }
  }
  // Has to precede add_findings, which reads the tests through trace.results.
  trace.results = std::move(results);
  add_findings(trace, stages);
  stand_requirements(manifest, trace);
}

}  // namespace tool
