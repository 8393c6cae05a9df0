#include <algorithm>

#include <fmt/format.h>

#include "tool/report/report.h"
#include "tool/report/text_style.h"

namespace tool {

namespace {

// Ids longer than this stretch their own row only, not the column of every row.
constexpr std::size_t kWidestIdColumn = 32;

std::string counted(std::size_t count, std::string_view noun) {
  return fmt::format("{} {}{}", count, noun, count == 1 ? "" : "s");
}

// "impl:2 unit:0": the required stages with their evidence count, and the stages that have
// evidence without being required.
std::string stage_summary(const RequirementTrace& requirement) {
  std::vector<std::string> parts;
  for (Stage stage : kStages) {
    const auto& coverage = requirement.stage(stage);
    if (coverage.required) {
      parts.push_back(fmt::format("{}:{}", stage_name(stage), coverage.evidence.size()));
    } else if (!coverage.evidence.empty()) {
      parts.push_back(
          fmt::format("{}:{} (not required)", stage_name(stage), coverage.evidence.size()));
    }
  }
  return parts.empty() ? std::string("no stages required")
                       : fmt::format("{}", fmt::join(parts, " "));
}

void write_requirement_lines(std::ostream& out, const Trace& trace, const TextStyle& style) {
  std::size_t width = 0;
  for (const auto& requirement : trace.requirements) {
    width = std::min(kWidestIdColumn, std::max(width, requirement.requirement->id.size()));
  }
  for (const auto& requirement : trace.requirements) {
    const bool covered = requirement.covered();
    out << fmt::format("{:<{}}  {}  {}\n", requirement.requirement->id, width,
                       covered ? style.good("covered") : style.bad("missing"),
                       stage_summary(requirement));
  }
}

// One line per stage and piece of evidence, so that each "path:line" can be opened.
void write_requirement_detail(std::ostream& out, const RequirementTrace& requirement) {
  const Requirement& declared = *requirement.requirement;
  out << declared.id;
  if (declared.title) {
    out << ": " << *declared.title;
  }
  if (declared.type) {
    out << fmt::format(" (type {})", *declared.type);
  }
  out << '\n';
  for (Stage stage : kStages) {
    const auto& coverage = requirement.stage(stage);
    const std::string_view need = coverage.required ? "required" : "optional";
    if (coverage.evidence.empty()) {
      out << fmt::format("  {:<4}  {}  {}\n", stage_name(stage), need,
                         coverage.required ? "missing" : "none");
    }
    for (const auto& evidence : coverage.evidence) {
      out << fmt::format("  {:<4}  {}  {}:{}\n", stage_name(stage), need, evidence.path,
                         evidence.line);
    }
  }
}

// As compilers print them, "path:line:column: error: message", so that editors and CI
// annotate the place.
void write_finding(std::ostream& out, const Finding& finding, const TextStyle& style) {
  out << fmt::format("{}: {} ", style.place(finding_place(finding, true)), style.error("error:"));
  if (finding.code == FindingCode::kMissingStage && finding.requirement_id && finding.stage) {
    out << fmt::format("{}: {} (add a [{}->{}] tag in {})\n", *finding.requirement_id,
                       finding.message, stage_name(*finding.stage), *finding.requirement_id,
                       stage_evidence_place(*finding.stage));
  } else {
    out << finding.message << '\n';
  }
}

void write_skipped(std::ostream& out, const SkippedPath& skipped, const TextStyle& style) {
  out << fmt::format("{}: {} {}: {}\n", style.place(skipped.path), style.warning("warning:"),
                     skipped.what(), skipped.reason);
}

std::string summary_line(const Report& report) {
  const Trace& trace = report.trace;
  const ReportTotals totals = report.totals();
  const std::string tail = fmt::format("{}, {} scanned", counted(totals.findings, "finding"),
                                       counted(totals.files_scanned, "file"));
  const ReportRequest& request = report.request;
  if (request.kind == ReportKind::kList && request.missing) {
    return fmt::format("{} of {} in scope lacking {} evidence; {}", totals.requirements,
                       counted(report.scope.effective_ids.size(), "requirement"),
                       stage_name(*request.missing), tail);
  }
  if (request.kind == ReportKind::kTrace && trace.requirements.size() == 1) {
    return fmt::format("{}: {}, {}", trace.requirements[0].requirement->id,
                       totals.covered == 1 ? "covered" : "missing", tail);
  }
  const std::string_view in_scope = report.scope.request.is_whole_project() ? "" : " in scope";
  return fmt::format("{}{}, {} covered, {}", counted(totals.requirements, "requirement"), in_scope,
                     totals.covered, tail);
}

// What --baseline and --changed-since left out, so that a passing gate still shows what it
// let through and what was fixed.
void write_gate_lines(std::ostream& out, const Report& report, const TextStyle& style) {
  if (report.gate == nullptr) {
    return;
  }
  for (const Finding& finding : report.gate->fixed) {
    out << fmt::format("{}: {} {}\n", style.place(finding_place(finding, true)),
                       style.good("fixed:"), finding.message);
  }
  if (!report.request.baseline.empty()) {
    out << fmt::format("baseline {}: {} still there, {} fixed\n", report.request.baseline,
                       counted(report.gate->known, "finding"), report.gate->fixed.size());
  }
  if (report.request.changed_since) {
    out << fmt::format("changed since {}: {} about unchanged files left out\n",
                       *report.request.changed_since,
                       counted(report.gate->outside_change, "finding"));
  }
}

}  // namespace

void write_text_report(std::ostream& out, const Report& report) {
  const TextStyle style(report.request.color);
  if (report.request.kind == ReportKind::kTrace) {
    for (const auto& requirement : report.trace.requirements) {
      write_requirement_detail(out, requirement);
    }
  } else {
    write_requirement_lines(out, report.trace, style);
  }
  for (const auto& finding : report.trace.findings) {
    write_finding(out, finding, style);
  }
  for (const auto& skipped : report.trace.skipped) {
    write_skipped(out, skipped, style);
  }
  write_gate_lines(out, report, style);
  for (const auto& note : report.trace.notes) {
    out << fmt::format("{} {}\n", style.note("note:"), note);
  }
  out << summary_line(report) << '\n';
}

}  // namespace tool
