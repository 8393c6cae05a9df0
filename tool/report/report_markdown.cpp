/*
 * Turns a finished report into a Markdown summary: a verdict heading and table first, then
 * sections for test results, levels, uncovered requirements and findings. write_markdown_report
 * takes the totals once and passes the report on to the section writers, each of which checks for
 * itself whether it has anything to show and otherwise writes nothing. Text goes straight to the
 * stream and no state is kept between calls, so the order of the calls is the order on the page.
 */
#include <string>

#include <fmt/format.h>

#include "tool/report/levels.h"
#include "tool/report/markdown_text.h"
#include "tool/report/report.h"

namespace tool {

namespace {

// How many findings the summary lists; a job page is read, not searched.
constexpr std::size_t kListedFindings = 50;

std::string_view command_word(ReportKind kind) {
  switch (kind) {
    case ReportKind::kCheck:
      return "check";
    case ReportKind::kTrace:
      return "trace";
    case ReportKind::kList:
      return "list";
  }
  // Reached only for a value outside the enumerators above. With no default case, a compiler can
  // still warn about a new kind that the switch does not handle.
  return "check";
}

// Joins the required stages that have no evidence at all, in table order: unit and int both
// missing gives "unit, int". A stage whose evidence exists but failed is not missing, so an
// uncovered requirement can still get an empty string here.
std::string missing_stages(const RequirementTrace& requirement, const StageTable& table) {
  std::string stages;
  for (Stage stage : table.all()) {
    const auto& coverage = requirement.stage(stage);
    if (coverage.required && coverage.evidence.empty()) {
      stages += stages.empty() ? "" : ", ";
      stages += table.name(stage);
    }
  }
  return stages;
}

// Every requirement not counted as covered but obsolete ones; with test results, where a failed or
// unverified one may stand among the missing, with its state.
void write_uncovered(std::ostream& out, const Report& report) {
  // Header and rows both depend on this flag: with results the table has a State column, and each
  // row must then carry the extra cell.
  const bool judged = report.trace.results.has_value();
  bool any = false;
  for (const auto& requirement : report.trace.requirements) {
    const RequirementState state = requirement_state(requirement);
    // An obsolete requirement is listed nowhere as a gap: it is never judged.
    if (counts_as_covered(state) || state == RequirementState::kObsolete) {
      continue;
    }
    // The heading waits for the first gap, so a report without one gets no empty section.
    if (!any) {
      out << (judged ? "\n### Not covered\n\n| Requirement | Title | State | Missing |\n"
                       "|---|---|---|---|\n"
                     : "\n### Not covered\n\n| Requirement | Title | Missing |\n|---|---|---|\n");
      any = true;
    }
    const Requirement& declared = *requirement.requirement;
    // The third placeholder takes a whole cell with its separator, or nothing, so one format
    // string gives four cells when judged and three otherwise.
    out << fmt::format("| {} | {} | {}{} |\n", markdown_text(declared.id),
                       markdown_text(declared.title.value_or("")),
                       judged ? fmt::format("{} | ", requirement_state_name(state)) : "",
                       missing_stages(requirement, report.manifest.stages));
  }
}

void write_findings(std::ostream& out, const Report& report) {
  const auto& findings = report.trace.findings;
  if (findings.empty()) {
    return;
  }
  out << "\n### Findings\n\n";
  for (std::size_t i = 0; i < findings.size() && i < kListedFindings; ++i) {
    const Finding& finding = findings[i];
    // Only a missing-stage finding gets its requirement id put before the message; for other codes
    // the prefix is empty.
    const std::string subject = finding.code == FindingCode::kMissingStage
                                    ? finding.requirement_id.value_or("") + ": "
                                    : std::string();
    out << fmt::format("- {} {}{}\n", markdown_text(finding_place(finding, false)),
                       markdown_text(subject), markdown_text(finding.message));
  }
  // With 53 findings the loop stops after 50 and this line reports 3 more. The guard also keeps
  // the unsigned subtraction from wrapping.
  if (findings.size() > kListedFindings) {
    out << fmt::format(
        "\n{} more findings are not listed here; run quillmark {} for all of "
        "them.\n",
        findings.size() - kListedFindings, command_word(report.request.kind));
  }
}

// With test results: how many requirements their tests verified, and what was read.
void write_results_table(std::ostream& out, const Report& report, const ReportTotals& totals) {
  const auto& results = report.trace.results;
  if (!results) {
    return;
  }
  out << "\n| Verified | Failed | Unverified | Results files | Test cases | Linked to no tag |\n"
         "|---:|---:|---:|---:|---:|---:|\n";
  // The last cell is what remains after the linked cases: 120 test cases with 90 linked leave 30.
  out << fmt::format(
      "| {} | {} | {} | {} | {} | {} |\n", totals.in_state(RequirementState::kVerified),
      totals.in_state(RequirementState::kFailed), totals.in_state(RequirementState::kUnverified),
      results->files, results->tests.size(), results->tests.size() - results->linked_count());
}

// With the hierarchy: how each level is covered, on its own and in depth, by type.
void write_levels(std::ostream& out, const Report& report) {
  if (!report.manifest.uses_model) {
    return;
  }
  out << "\n### Coverage by level\n\n| Level | Type | Requirements | Covered | Covered in depth |\n"
         "|---:|---|---:|---:|---:|\n";
  for (const LevelCoverage& row : coverage_by_level(report)) {
    out << fmt::format("| {} | {} | {} | {} | {} |\n", row.level,
                       row.type.empty() ? "(none)" : markdown_text(row.type), row.requirements,
                       row.covered, row.deep_covered);
  }
}

}  // namespace

void write_markdown_report(std::ostream& out, const Report& report) {
  const ReportTotals totals = report.totals();
  // A list run passes whatever it finds: 3 findings read as failed under check or trace, but as
  // passed under list.
  const bool passed = totals.findings == 0 || report.request.kind == ReportKind::kList;
  out << fmt::format("## quillmark {}: {} of {} requirements covered, {} finding{}\n\n",
                     command_word(report.request.kind), totals.covered, totals.requirements,
                     totals.findings, totals.findings == 1 ? "" : "s");
  if (!report.scope.request.is_whole_project()) {
    out << fmt::format("Scope: {} requirements selected by the command line.\n\n",
                       report.scope.effective_ids.size());
  }
  // The heading or scope line above ends with a blank line, and each later section opens with one.
  // Without it, Markdown would read the results table as more rows of this table.
  out << "| Requirements | Covered | Findings | Files scanned | Result |\n"
         "|---:|---:|---:|---:|---|\n";
  out << fmt::format("| {} | {} | {} | {} | {} |\n", totals.requirements, totals.covered,
                     totals.findings, totals.files_scanned, passed ? "passed" : "failed");
  write_results_table(out, report, totals);
  write_levels(out, report);
  write_uncovered(out, report);
  write_findings(out, report);
}

}  // namespace tool
