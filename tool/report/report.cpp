/*
 * Counts a report's totals and hands the report, or an error, to the writer of the chosen format.
 */
#include "tool/report/report.h"

#include "tool/report/error_report.h"

namespace tool {

ReportTotals Report::totals() const {
  ReportTotals totals;
  totals.requirements = trace.requirements.size();
  totals.findings = trace.findings.size();
  totals.files_scanned = trace.files_scanned;
  for (const RequirementTrace& requirement : trace.requirements) {
    const RequirementState state = requirement_state(requirement);
    // Each requirement has one state and adds to one slot, which keeps the sum of the slots equal
    // to the number of requirements. The cast needs the enumerators to be numbered in the order of
    // kRequirementStates.
    ++totals.states[static_cast<std::size_t>(state)];
    totals.covered += counts_as_covered(state) ? 1U : 0U;
  }
  return totals;
}

void write_report(std::ostream& out, const Report& report, ReportFormat format) {
  // Without a default case a compiler can warn when a new format has no writer here.
  switch (format) {
    case ReportFormat::kText:
      write_text_report(out, report);
      return;
    case ReportFormat::kJson:
      write_json_report(out, report);
      return;
    case ReportFormat::kSarif:
      write_sarif_report(out, report);
      return;
    case ReportFormat::kHtml:
      write_html_report(out, report);
      return;
    case ReportFormat::kMarkdown:
      write_markdown_report(out, report);
      return;
  }
}

void write_error_report(std::ostream& out, ReportFormat format, std::string_view kind,
                        std::string_view message, const SourcePosition* where) {
  if (format == ReportFormat::kJson) {
    write_json_error(out, kind, message, where);
  } else if (format == ReportFormat::kSarif) {
    write_sarif_error(out, kind, message, where);
  }
}

}  // namespace tool
