#include <algorithm>

#include <fmt/format.h>

#include "tool/report/report.h"

namespace tool {

namespace {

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

void write_requirement_lines(std::ostream& out, const Trace& trace) {
  std::size_t width = 0;
  for (const auto& requirement : trace.requirements) {
    width = std::max(width, requirement.requirement->id.size());
  }
  for (const auto& requirement : trace.requirements) {
    out << fmt::format("{:<{}}  {:<7}  {}\n", requirement.requirement->id, width,
                       requirement.covered() ? "covered" : "missing", stage_summary(requirement));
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

void write_finding(std::ostream& out, const Finding& finding) {
  if (finding.path && finding.line) {
    out << fmt::format("{}:{}: {}\n", *finding.path, *finding.line, finding.message);
  } else if (finding.path) {
    out << fmt::format("{}: {}\n", *finding.path, finding.message);
  } else {
    out << fmt::format("{}:{}: {}: {}\n", kManifestName, finding.manifest_line.value_or(0),
                       finding.requirement_id.value_or(""), finding.message);
  }
}

std::string summary_line(const Report& report) {
  const Trace& trace = report.trace;
  const auto covered = static_cast<std::size_t>(
      std::count_if(trace.requirements.begin(), trace.requirements.end(),
                    [](const RequirementTrace& r) { return r.covered(); }));
  const std::string tail = fmt::format("{}, {} scanned", counted(trace.findings.size(), "finding"),
                                       counted(trace.files_scanned, "file"));
  if (report.options.command == Command::kList && report.options.missing) {
    return fmt::format("{} of {} in scope lacking {} evidence; {}", trace.requirements.size(),
                       counted(report.scope.effective_ids.size(), "requirement"),
                       stage_name(*report.options.missing), tail);
  }
  if (report.options.command == Command::kTrace && trace.requirements.size() == 1) {
    return fmt::format("{}: {}, {}", trace.requirements[0].requirement->id,
                       covered == 1 ? "covered" : "missing", tail);
  }
  const std::string_view in_scope = report.scope.request.is_whole_project() ? "" : " in scope";
  return fmt::format("{}{}, {} covered, {}", counted(trace.requirements.size(), "requirement"),
                     in_scope, covered, tail);
}

}  // namespace

void write_text_report(std::ostream& out, const Report& report) {
  if (report.options.command == Command::kTrace) {
    for (const auto& requirement : report.trace.requirements) {
      write_requirement_detail(out, requirement);
    }
  } else {
    write_requirement_lines(out, report.trace);
  }
  for (const auto& finding : report.trace.findings) {
    write_finding(out, finding);
  }
  for (const auto& skipped : report.trace.skipped) {
    out << fmt::format("{}: note: not followed: {}\n", skipped.path, skipped.reason);
  }
  out << summary_line(report) << '\n';
}

}  // namespace tool
