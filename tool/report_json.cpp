/*
 * Writes a finished report, or a single error, to a stream as indented JSON. The report writer
 * builds the arrays of requirements and findings, adds the summary and the filter that was
 * applied, and moves the parts into one object. Both writers end in the same dump step, so layout,
 * final newline and treatment of bad bytes agree. The ordered JSON type keeps keys as inserted, so
 * reordering the code reorders the output.
 */
#include <algorithm>

#include <nlohmann/json.hpp>

#include "tool/report.h"

namespace tool {

namespace {

using Json = nlohmann::ordered_json;

// An absent text becomes null, so its key stays in the object; an empty string stays an empty
// string.
Json optional_text(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

// The trace must have its requirement set, as it is dereferenced without a check.
Json requirement_json(const RequirementTrace& trace) {
  const Requirement& requirement = *trace.requirement;
  Json stages = Json::object();
  for (Stage stage : kStages) {
    const StageCoverage& coverage = trace.stage(stage);
    // Starting from an explicit array makes a stage without evidence show [] and not null.
    Json evidence = Json::array();
    for (const auto& entry : coverage.evidence) {
      // A braced list of pairs that each begin with a string becomes a JSON object, here one per
      // place.
      evidence.push_back({{"path", entry.path}, {"line", entry.line}});
    }
    stages[std::string(stage_name(stage))] = {{"required", coverage.required},
                                              {"evidence", std::move(evidence)}};
  }
  return {{"id", requirement.id},
          {"title", optional_text(requirement.title)},
          {"type", optional_text(requirement.type)},
          {"covered", trace.covered()},
          {"stages", std::move(stages)}};
}

Json finding_json(const Finding& finding) {
  Json json = {{"code", finding_code_name(finding.code)},
               {"requirementId", optional_text(finding.requirement_id)}};
  // Stage, path and line are left out when not known, unlike requirementId, which is then null.
  if (finding.stage) {
    json["stage"] = stage_name(*finding.stage);
  }
  if (finding.path) {
    json["path"] = *finding.path;
  }
  if (finding.line) {
    json["line"] = *finding.line;
  }
  json["message"] = finding.message;
  return json;
}

Json summary_json(const Trace& trace) {
  const auto covered = std::count_if(trace.requirements.begin(), trace.requirements.end(),
                                     [](const RequirementTrace& r) { return r.covered(); });
  return {{"requirementCount", trace.requirements.size()},
          {"coveredCount", covered},
          {"findingCount", trace.findings.size()},
          {"filesScanned", trace.files_scanned}};
}

Json filter_json(const Report& report) {
  const ScopeRequest& request = report.scope.request;
  const auto& missing = report.options.missing;
  return {{"groups", request.groups},
          {"ids", request.ids},
          {"type", optional_text(request.type)},
          {"missing", missing ? Json(stage_name(*missing)) : Json(nullptr)},
          {"effectiveIds", report.scope.effective_ids}};
}

// Paths and malformed tag texts come from the disk and may hold invalid UTF-8: replace such
// bytes rather than fail to report.
void write_json(std::ostream& out, const Json& json) {
  out << json.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

}  // namespace

void write_json_report(std::ostream& out, const Report& report) {
  Json requirements = Json::array();
  for (const auto& requirement : report.trace.requirements) {
    requirements.push_back(requirement_json(requirement));
  }
  Json findings = Json::array();
  for (const auto& finding : report.trace.findings) {
    findings.push_back(finding_json(finding));
  }
  write_json(out, {{"requirements", std::move(requirements)},
                   {"findings", std::move(findings)},
                   {"summary", summary_json(report.trace)},
                   {"filter", filter_json(report)}});
}

void write_json_error(std::ostream& out, std::string_view kind, std::string_view message,
                      const SourcePosition* where) {
  Json error = {{"kind", kind}, {"message", message}};
  if (where != nullptr) {
    error["path"] = where->path;
    if (where->line != 0) {
      error["line"] = where->line;
    }
    if (where->column != 0) {
      error["column"] = where->column;
    }
  }
  write_json(out, {{"error", std::move(error)}});
}

}  // namespace tool
