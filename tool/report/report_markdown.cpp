#include <string>

#include <fmt/format.h>

#include "tool/report/report.h"
#include "tool/report/utf8_text.h"

namespace tool {

namespace {

// How many findings the summary lists; a job page is read, not searched.
constexpr std::size_t kListedFindings = 50;

// The characters that can start markup inside a line: emphasis, code, links, images, raw
// HTML, entities, strikethrough and a table's cell border.
constexpr std::string_view kInlineMarkup = "\\`*_[]<>|&~!";

// Text from the project as Markdown text: each character that could start markup escaped,
// so that a title or a path is never read as markup, a link or a table's "|"; line ends and
// other control characters become blanks.
std::string escaped(std::string_view raw) {
  const std::string text = valid_utf8(raw);
  std::string result;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      result += ' ';
    } else if (kInlineMarkup.find(c) != std::string_view::npos) {
      result += '\\';
      result += c;
    } else {
      result += c;
    }
  }
  return result;
}

std::string_view command_word(ReportKind kind) {
  switch (kind) {
    case ReportKind::kCheck:
      return "check";
    case ReportKind::kTrace:
      return "trace";
    case ReportKind::kList:
      return "list";
  }
  return "check";
}

std::string missing_stages(const RequirementTrace& requirement) {
  std::string stages;
  for (Stage stage : kStages) {
    const auto& coverage = requirement.stage(stage);
    if (coverage.required && coverage.evidence.empty()) {
      stages += stages.empty() ? "" : ", ";
      stages += stage_name(stage);
    }
  }
  return stages;
}

void write_uncovered(std::ostream& out, const Report& report) {
  bool any = false;
  for (const auto& requirement : report.trace.requirements) {
    if (requirement.covered()) {
      continue;
    }
    if (!any) {
      out << "\n### Not covered\n\n| Requirement | Title | Missing |\n|---|---|---|\n";
      any = true;
    }
    const Requirement& declared = *requirement.requirement;
    out << fmt::format("| {} | {} | {} |\n", escaped(declared.id),
                       escaped(declared.title.value_or("")), missing_stages(requirement));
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
    const std::string subject = finding.code == FindingCode::kMissingStage
                                    ? finding.requirement_id.value_or("") + ": "
                                    : std::string();
    out << fmt::format("- {} {}{}\n", escaped(finding_place(finding, false)), escaped(subject),
                       escaped(finding.message));
  }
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
  out << fmt::format("| {} | {} | {} | {} | {} | {} |\n", totals.verified, totals.failed,
                     totals.unverified, results->files, results->tests.size(),
                     results->tests.size() - results->linked_count());
}

}  // namespace

void write_markdown_report(std::ostream& out, const Report& report) {
  const ReportTotals totals = report.totals();
  const bool passed = totals.findings == 0 || report.request.kind == ReportKind::kList;
  out << fmt::format("## quillmark {}: {} of {} requirements covered, {} finding{}\n\n",
                     command_word(report.request.kind), totals.covered, totals.requirements,
                     totals.findings, totals.findings == 1 ? "" : "s");
  if (!report.scope.request.is_whole_project()) {
    out << fmt::format("Scope: {} requirements selected by the command line.\n\n",
                       report.scope.effective_ids.size());
  }
  out << "| Requirements | Covered | Findings | Files scanned | Result |\n"
         "|---:|---:|---:|---:|---|\n";
  out << fmt::format("| {} | {} | {} | {} | {} |\n", totals.requirements, totals.covered,
                     totals.findings, totals.files_scanned, passed ? "passed" : "failed");
  write_results_table(out, report, totals);
  write_uncovered(out, report);
  write_findings(out, report);
}

}  // namespace tool
