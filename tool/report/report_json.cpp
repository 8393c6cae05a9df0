#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tool/report/error_report.h"
#include "tool/report/report.h"
#include "tool/report/version.h"
#include "tool/trace/hierarchy.h"

namespace tool {

namespace {

using Json = nlohmann::ordered_json;

// Absent text becomes null and its member stays; empty text is written as "", so the two can be
// told apart.
Json optional_text(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

Json stage_state_json(const std::optional<StageState>& state) {
  return state ? Json(stage_state_name(*state)) : Json(nullptr);
}

Json evidence_json(const Evidence& entry, const Trace& trace) {
  Json json = {{"path", entry.path}, {"line", entry.line}};
  // A state goes with test results: the entries of `tests` are indexes into trace.results, which
  // has to be present whenever a state is set.
  if (entry.state) {
    json["state"] = evidence_state_name(*entry.state);
    Json tests = Json::array();
    for (std::size_t test : entry.tests) {
      tests.push_back(trace.results->tests[test].display_name());
    }
    json["tests"] = std::move(tests);
  }
  return json;
}

// With the requirement model or stamps, "fingerprint" in full and "stamp", its short form;
// once the project uses stamps or [review], "reviewed": the stamp of its review (null for
// none) and whether that is its current version.
void add_review_json(Json& json, const Requirement& requirement, const Trace& trace) {
  const RequirementReview* review = trace.review ? trace.review->of(requirement.id) : nullptr;
  if (review == nullptr) {
    return;
  }
  json["fingerprint"] = review->fingerprint;
  json["stamp"] = review->stamp;
  if (trace.review->in_use) {
    json["reviewed"] = {{"stamp", optional_text(review->reviewed)},
                        {"current", review->reviewed_current}};
  }
}

// With [[sources]], where each requirement is declared (an imported one in its file, at its
// element's line) and an imported one's links that are not refinements.
void add_source_members(Json& json, const Requirement& requirement) {
  json["path"] = std::string(requirement.declared_in());
  json["line"] = requirement.line;
  Json related = Json::array();
  for (const RelatedLink& link : requirement.related) {
    related.push_back({{"relation", link.relation}, {"id", link.id}});
  }
  json["related"] = std::move(related);
}

// The members of the requirement model, after the others: the statement, the attributes it
// sets in declared order, its parents as written, its children in manifest order, and the
// standing of its subtree.
void add_model_members(Json& json, const Requirement& requirement, const Report& report) {
  json["text"] = optional_text(requirement.text);
  json["rationale"] = optional_text(requirement.rationale);
  Json attributes = Json::object();
  for (const AttributeValue& attribute : requirement.attributes) {
    attributes[attribute.name] = attribute.value;
  }
  json["attributes"] = std::move(attributes);
  Json refines = Json::array();
  for (const ParentLink& parent : requirement.refines) {
    refines.push_back(parent.id);
  }
  json["refines"] = std::move(refines);
  Json refined_by = Json::array();
  for (const Requirement* child : report.manifest.children_of(requirement)) {
    refined_by.push_back(child->id);
  }
  json["refinedBy"] = std::move(refined_by);
  const Standing* standing = standing_of(report.trace, report.manifest, requirement);
  const Standing fallback;
  const Standing& deep = standing != nullptr ? *standing : fallback;
  json["deep"] = {{"covered", deep.deep_covered},
                  {"status", requirement_state_name(deep.deep_state)}};
  json["level"] = deep.level;
  if (report.manifest.reports_places()) {
    add_source_members(json, requirement);
  }
}

// "status" is the requirement's one word, the same as every form's, and "covered" whether it
// counts as covered. With test results, the stages judged by results (unit, int and the
// declared ones that say so) and the requirement get a "state", the verdict of their tests
// alone, null where there is nothing to judge.
Json requirement_json(const RequirementTrace& requirement_trace, const Report& report) {
  const Trace& trace = report.trace;
  const StageTable& table = report.manifest.stages;
  const Requirement& requirement = *requirement_trace.requirement;
  const bool judged = trace.results.has_value();
  Json stages = Json::object();
  for (Stage stage : table.all()) {
    const StageCoverage& coverage = requirement_trace.stage(stage);
    Json evidence = Json::array();
    for (const auto& entry : coverage.evidence) {
      evidence.push_back(evidence_json(entry, trace));
    }
    Json json = {{"required", coverage.required}, {"evidence", std::move(evidence)}};
    if (judged && table.judged_by_results(stage)) {
      json["state"] = stage_state_json(coverage.state);
    }
    stages[std::string(table.name(stage))] = std::move(json);
  }
  const RequirementState state = requirement_state(requirement_trace);
  Json json = {{"id", requirement.id},
               {"title", optional_text(requirement.title)},
               {"type", optional_text(requirement.type)},
               {"covered", counts_as_covered(state)},
               {"status", requirement_state_name(state)}};
  if (judged) {
    json["state"] = stage_state_json(requirement_trace.state());
  }
  add_review_json(json, requirement, trace);
  json["stages"] = std::move(stages);
  if (report.manifest.uses_model) {
    add_model_members(json, requirement, report);
  }
  return json;
}

Json test_json(const TestCase& test) {
  Json json = {{"name", test.name}, {"classname", test.classname}};
  // An empty file or a line of 0 carries no place, so the member is left out.
  if (!test.file.empty()) {
    json["file"] = test.file;
  }
  if (test.line != 0) {
    json["line"] = test.line;
  }
  json["outcome"] = test_outcome_name(test.outcome);
  return json;
}

Json finding_json(const Finding& finding, const StageTable& stages) {
  Json json = {{"code", finding_code_name(finding.code)},
               {"requirementId", optional_text(finding.requirement_id)}};
  if (finding.stage) {
    json["stage"] = stages.name(*finding.stage);
  }
  if (finding.path) {
    json["path"] = *finding.path;
  }
  if (finding.line) {
    json["line"] = *finding.line;
  }
  if (finding.column) {
    json["column"] = *finding.column;
  }
  json["message"] = finding.message;
  return json;
}

Json skipped_json(const SkippedPath& skipped) {
  // A kind other than kBinary is written as "link_outside", so a new kind needs its own name here.
  return {{"path", skipped.path},
          {"reason", skipped.reason},
          {"kind", skipped.kind == SkippedPath::Kind::kBinary ? "binary" : "link_outside"}};
}

// Always an array, empty when every file had a language, so that a reader needs no case for it.
Json not_scanned_json(const std::vector<NotScanned>& not_scanned) {
  Json list = Json::array();
  for (const auto& [ending, count] : not_scanned) {
    list.push_back({{"ending", ending}, {"count", count}});
  }
  return list;
}

Json summary_json(const ReportTotals& totals, const Trace& trace, bool uses_model) {
  Json states = Json::object();
  for (const RequirementState state : reported_states(uses_model)) {
    states[std::string(requirement_state_name(state))] = totals.in_state(state);
  }
  Json json = {{"requirementCount", totals.requirements},
               {"coveredCount", totals.covered},
               {"findingCount", totals.findings},
               {"filesScanned", totals.files_scanned},
               {"statusCounts", std::move(states)},
               {"notScanned", not_scanned_json(trace.not_scanned)}};
  if (const auto& results = trace.results) {
    json["results"] = {{"files", results->files},
                       {"testCases", results->tests.size()},
                       {"linkedTestCases", results->linked_count()},
                       {"unlinkedTestCases", results->tests.size() - results->linked_count()},
                       {"verifiedCount", totals.in_state(RequirementState::kVerified)},
                       {"failedCount", totals.in_state(RequirementState::kFailed)},
                       {"unverifiedCount", totals.in_state(RequirementState::kUnverified)}};
  }
  return json;
}

Json filter_json(const Report& report) {
  const ScopeRequest& request = report.scope.request;
  const auto& missing = report.request.missing;
  Json filter = {
      {"groups", request.groups}, {"ids", request.ids}, {"type", optional_text(request.type)}};
  // Members of the newer options only when given: a report of a run without them stays
  // what it always was.
  if (!request.where.empty()) {
    Json& where = filter["where"] = Json::array();
    for (const AttributeValue& wanted : request.where) {
      where.push_back(wanted.name + "=" + wanted.value);
    }
  }
  if (request.under) {
    filter["under"] = *request.under;
  }
  if (request.depth) {
    filter["depth"] = true;
  }
  filter["missing"] = missing ? Json(report.manifest.stages.name(*missing)) : Json(nullptr);
  filter["effectiveIds"] = report.scope.effective_ids;
  return filter;
}

// Paths and malformed tag texts come from the disk and may hold invalid UTF-8: replace such
// bytes rather than fail to report.
std::string dumped(const Json& json) {
  return json.dump(2, ' ', false, Json::error_handler_t::replace);
}

void write_json(std::ostream& out, const Json& json) {
  out << dumped(json) << '\n';
}

// Writes `json` laid out as it would be `depth` levels down in a document. A dumped JSON
// text holds line breaks only between its elements (strings escape theirs), so indenting
// after each one is safe.
void write_nested(std::ostream& out, const Json& json, std::size_t depth) {
  // The first line gets no indent, as the caller has already written what stands before it. At
  // depth 1, an object with one member gets two more blanks before the member, making four, and
  // two before its closing brace.
  const std::string text = dumped(json);
  const std::string indent(2 * depth, ' ');
  std::size_t begin = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', begin)) {
    out.write(text.data() + begin, static_cast<std::streamsize>(end + 1 - begin));
    out << indent;
    begin = end + 1;
  }
  // Writes what follows the last line break, or all of a one-line value such as []. No break is
  // added, so the caller can put a comma right after it.
  out.write(text.data() + begin, static_cast<std::streamsize>(text.size() - begin));
}

// Writes a member of the top-level object whose value is an array, one element at a time:
// a manifest may hold a hundred thousand requirements, and a document of all of them would
// be built only to be printed.
template <class Items, class ToJson>
void write_array_member(std::ostream& out, std::string_view key, const Items& items,
                        ToJson to_json) {
  out << "  " << Json(key).dump() << ": ";
  if (items.empty()) {
    out << "[],\n";
    return;
  }
  out << "[\n";
  for (auto it = items.begin(); it != items.end(); ++it) {
    out << "    ";
    write_nested(out, to_json(*it), 2);
    // JSON allows no comma after the last element, hence the look ahead: of two items only the
    // first gets one.
    out << (std::next(it) == items.end() ? "\n" : ",\n");
  }
  out << "  ],\n";
}

// Members only the options that ask for them add, so that a report without them stays as it
// was.
void write_gate_members(std::ostream& out, const Report& report) {
  const ReportRequest& request = report.request;
  if (report.gate != nullptr && !request.baseline.empty()) {
    Json fixed = Json::array();
    for (const Finding& finding : report.gate->fixed) {
      fixed.push_back(finding_json(finding, report.manifest.stages));
    }
    out << ",\n  \"baseline\": ";
    write_nested(out, {{"path", request.baseline}, {"known", report.gate->known}, {"fixed", fixed}},
                 1);
  }
  if (report.gate != nullptr && request.changed_since) {
    out << ",\n  \"changedSince\": ";
    write_nested(
        out, {{"revision", *request.changed_since}, {"outsideChange", report.gate->outside_change}},
        1);
  }
  if (request.shard) {
    out << ",\n  \"shard\": ";
    write_nested(out, {{"index", request.shard->index}, {"count", request.shard->count}}, 1);
  }
}

// With [stages], the project's stages in report order, so that a reader of the report (merge,
// --baseline) knows the declared ones without the manifest.
void write_stages_member(std::ostream& out, const StageTable& stages) {
  if (!stages.has_declared()) {
    return;
  }
  Json list = Json::array();
  for (Stage stage : stages.all()) {
    const StageDefinition& definition = stages.definition(stage);
    list.push_back({{"name", definition.name},
                    {"description", definition.description},
                    {"judgedByResults", definition.judged_by_results}});
  }
  out << ",\n  \"stages\": ";
  write_nested(out, list, 1);
}

}  // namespace

void write_json_report(std::ostream& out, const Report& report) {
  out << "{\n";
  const Trace& trace = report.trace;
  write_array_member(
      out, "requirements", trace.requirements,
      [&](const RequirementTrace& requirement) { return requirement_json(requirement, report); });
  const StageTable& stages = report.manifest.stages;
  write_array_member(out, "findings", trace.findings,
                     [&](const Finding& finding) { return finding_json(finding, stages); });
  write_array_member(out, "skipped", trace.skipped, skipped_json);
  if (const auto& results = trace.results) {
    std::vector<std::size_t> unlinked;
    for (std::size_t test = 0; test < results->tests.size(); ++test) {
      if (!results->linked[test]) {
        unlinked.push_back(test);
      }
    }
    write_array_member(out, "unlinkedTests", unlinked,
                       [&](std::size_t test) { return test_json(results->tests[test]); });
    write_array_member(out, "conflictingTests", results->conflicts,
                       [](const std::string& name) { return Json(name); });
    write_array_member(out, "ambiguousTests", results->ambiguous,
                       [&](const AmbiguousTest& ambiguous) {
                         Json json = test_json(results->tests[ambiguous.test]);
                         json["candidates"] = ambiguous.candidates;
                         return json;
                       });
    write_array_member(out, "ambiguousTags", results->ambiguous_tags,
                       [&](const AmbiguousTag& ambiguous) {
                         Json tests = Json::array();
                         for (std::size_t test : ambiguous.tests) {
                           tests.push_back(results->tests[test].display_name());
                         }
                         return Json{{"path", ambiguous.path},
                                     {"line", ambiguous.line},
                                     {"tag", ambiguous.tag},
                                     {"tests", std::move(tests)}};
                       });
  }
  out << "  \"summary\": ";
  write_nested(out, summary_json(report.totals(), trace, report.manifest.uses_model), 1);
  out << ",\n  \"filter\": ";
  write_nested(out, filter_json(report), 1);
  write_stages_member(out, stages);
  write_gate_members(out, report);
  out << ",\n  \"version\": " << Json(tool_version()).dump() << "\n}\n";
}

void write_json_error(std::ostream& out, std::string_view kind, std::string_view message,
                      const SourcePosition* where) {
  Json error = {{"kind", kind}, {"message", message}};
  if (where != nullptr) {
    error["path"] = where->path;
    // A line or column of 0 is no position and is left out, so an error may carry a path alone.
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
