/*
 * Writes the HTML page straight to the stream, section by section in page order, so nothing can be
 * taken back once a helper has run. Rows carry data- attributes beside their visible text, for the
 * page's script to filter and count by. Helpers that return strings differ in kind: joined and
 * scope_text give raw text that the caller must escape, while evidence_link and finding_scope give
 * finished markup that must not be escaped again. Whether the manifest uses the requirement model
 * decides several columns, sections, styles and script pieces together.
 */
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "tool/report/html_model.h"
#include "tool/report/html_page.h"
#include "tool/report/html_review.h"
#include "tool/report/html_text.h"
#include "tool/report/path_uri.h"
#include "tool/report/report.h"
#include "tool/report/version.h"

namespace tool {

namespace {

// The groups each requirement belongs to, in manifest order.
std::map<std::string_view, std::vector<std::string_view>> groups_by_requirement(
    const Manifest& manifest) {
  // Keys and names are views into the manifest, which must outlive the map. Walking the groups in
  // order is what puts each requirement's names in manifest order.
  std::map<std::string_view, std::vector<std::string_view>> groups;
  for (const auto& group : manifest.groups) {
    for (const auto& id : group.requirements) {
      groups[id].push_back(group.name);
    }
  }
  return groups;
}

std::string joined(const std::vector<std::string_view>& names, std::string_view separator) {
  std::string text;
  for (const auto name : names) {
    // The separator goes before each name once there is text, so "a" and "b" with ", " give "a,
    // b", and an empty list gives "".
    text += text.empty() ? "" : std::string(separator);
    text += name;
  }
  return text;
}

std::string evidence_link(const ReportRequest& request, const Evidence& evidence) {
  const std::string href =
      request.link_base.empty()
          ? path_uri(evidence.path)
          : fmt::format("{}{}#L{}", request.link_base, path_uri(evidence.path), evidence.line);
  return fmt::format("<a href=\"{}\">{}:{}</a>", html(href), html(evidence.path), evidence.line);
}

void write_stage_cell(std::ostream& out, const ReportRequest& request,
                      const StageCoverage& coverage) {
  // Whether the stage is required matters only when there is no evidence: it separates a gap from
  // a stage that nobody asked for.
  if (coverage.evidence.empty()) {
    // Marked by word and sign, not by colour alone.
    out << (coverage.required ? "<td class=\"missing\">&#10007; missing</td>"
                              : "<td class=\"none\">&#8211;</td>");
    return;
  }
  out << "<td class=\"has\"><ul>";
  for (const auto& evidence : coverage.evidence) {
    out << "<li>" << evidence_link(request, evidence);
    // The state in words: test results are read by people, not by colour alone.
    if (evidence.state) {
      out << " " << evidence_state_name(*evidence.state);
    }
    out << "</li>";
  }
  out << "</ul>";
  // This is the state of the stage as a whole, after the states of its single pieces of evidence.
  // Either may be unset, and then only the places are listed.
  if (coverage.state) {
    out << "<p>" << stage_state_name(*coverage.state) << "</p>";
  }
  out << "</td>";
}

void write_matrix(std::ostream& out, const Report& report) {
  const auto groups = groups_by_requirement(report.manifest);
  // The flag must guard the same columns in the header and in the rows. A column added to one of
  // them alone shifts the cells after it under the wrong headings.
  const bool model = report.manifest.uses_model;
  out << "<table id=\"matrix\"><caption>Requirements by stage</caption><thead><tr>"
         "<th scope=\"col\">Requirement</th><th scope=\"col\">Title</th>";
  if (model) {
    out << "<th scope=\"col\">Statement</th><th scope=\"col\">Attributes</th>";
  }
  out << "<th scope=\"col\">Type</th><th scope=\"col\">Groups</th><th scope=\"col\">State</th>";
  if (model) {
    out << "<th scope=\"col\">In depth</th>";
  }
  // Stands between the model's columns and the stages, as review_cells does at the end of each
  // row's format below. It may add no column, one or two.
  out << review_header_cells(report);
  const StageTable& stages = report.manifest.stages;
  for (Stage stage : stages.all()) {
    out << "<th scope=\"col\">" << html(stages.name(stage)) << "</th>";
  }
  out << "</tr></thead><tbody>\n";
  for (const auto& requirement : report.trace.requirements) {
    const Requirement& declared = *requirement.requirement;
    const auto found = groups.find(declared.id);
    // A requirement in no group gets an empty list, and so an empty attribute and cell. The names
    // are joined in two ways below: by line ends in data-groups, where html() keeps them as
    // references and a name with a comma or a blank stays whole, and by ", " in the cell for
    // people.
    const std::vector<std::string_view> member_of =
        found == groups.end() ? std::vector<std::string_view>() : found->second;
    std::vector<std::string_view> required;
    for (Stage stage : declared.required_stages) {
      required.push_back(stages.name(stage));
    }
    // Worked out once per row, so that the class, the sign, the word, data-state and data-covered
    // cannot disagree.
    const RequirementState state = requirement_state(requirement);
    const std::string_view word = requirement_state_name(state);
    // data-covered lets the script count as every form counts.
    out << fmt::format(
        "<tr data-id=\"{}\" data-type=\"{}\" data-groups=\"{}\" data-stages=\"{}\" "
        "data-state=\"{}\" data-covered=\"{}\"{}><th scope=\"row\">{}</th><td>{}</td>{}<td>{}</td>"
        "<td>{}</td><td class=\"{}\">{} {}</td>{}{}",
        html(declared.id), html(declared.type.value_or("")), html(joined(member_of, "\n")),
        joined(required, " "), word, counts_as_covered(state) ? "yes" : "no",
        model ? model_row_data(report, declared) : "", html(declared.id),
        html(declared.title.value_or("")), model ? model_row_cells(declared) : "",
        html(declared.type.value_or("")), html(joined(member_of, ", ")), word,
        counts_as_covered(state) ? "&#10003;" : "&#10007;", word,
        model ? deep_state_cell(report, declared) : "", review_cells(report, declared));
    // The stages are walked in the same order as for the header, and each gets a cell even without
    // evidence, which keeps the columns aligned.
    for (Stage stage : stages.all()) {
      write_stage_cell(out, report.request, requirement.stage(stage));
    }
    out << "</tr>\n";
  }
  out << "</tbody></table>\n";
}

// The name of the row of requirements without a type.
constexpr std::string_view kNoType = "(none)";

// The figures of one row of a coverage table. Both are counted over the same requirements, so
// covered never exceeds requirements.
struct Coverage {
  std::size_t requirements = 0;
  std::size_t covered = 0;
};

// A row per name, with the name in `key` too (data-group or data-type, "" for no type), so
// that the script can count it again over the requirements a filter shows.
void write_coverage_table(std::ostream& out, std::string_view caption, std::string_view what,
                          std::string_view key,
                          const std::vector<std::pair<std::string, Coverage>>& rows) {
  // The caption, the heading and the key are written without escaping, so callers must pass fixed
  // text free of markup. The names in the rows come from the project and are escaped.
  out << fmt::format(
      "<table class=\"coverage\"><caption>{}</caption><thead><tr>"
      "<th scope=\"col\">{}</th><th scope=\"col\">Requirements</th>"
      "<th scope=\"col\">Covered</th><th scope=\"col\">Share</th></tr></thead>"
      "<tbody>\n",
      caption, what);
  for (const auto& [name, coverage] : rows) {
    // Integer division rounds down, so 100% means that every one is covered: 2 of 3 give 66, and
    // 199 of 200 give 99. A row of no requirements counts as 100, which also avoids dividing by
    // zero.
    const std::size_t percent =
        coverage.requirements == 0 ? 100 : coverage.covered * 100 / coverage.requirements;
    // The matrix writes an empty data-type for a requirement without a type, so the row shown as
    // "(none)" must carry the same empty value to match it. The test of the key leaves a group of
    // that name alone.
    const std::string_view value = key == "type" && name == kNoType ? "" : std::string_view(name);
    out << fmt::format(
        "<tr data-{}=\"{}\"><th scope=\"row\">{}</th><td>{}</td><td>{}</td><td>{}%</td></tr>\n",
        key, html(value), html(name), coverage.requirements, coverage.covered, percent);
  }
  out << "</tbody></table>\n";
}

void write_coverage(std::ostream& out, const Report& report) {
  std::map<std::string_view, const RequirementTrace*> traced;
  std::map<std::string, Coverage> by_type;
  for (const auto& requirement : report.trace.requirements) {
    // The pointers lead into the trace's own list, which does not change while the page is
    // written.
    traced[requirement.requirement->id] = &requirement;
    // The map sorts the types by name and creates a row at its first requirement, so no type row
    // is empty.
    Coverage& coverage = by_type[requirement.requirement->type.value_or(std::string(kNoType))];
    ++coverage.requirements;
    coverage.covered += counts_as_covered(requirement_state(requirement)) ? 1U : 0U;
  }
  std::vector<std::pair<std::string, Coverage>> group_rows;
  for (const auto& group : report.manifest.groups) {
    Coverage coverage;
    for (const auto& id : group.requirements) {
      // Ids outside the scope are not in the map and are passed over: a group of three ids with
      // two in scope counts two. A requirement in two groups counts in both, so the group rows can
      // add up to more than the page's total, unlike the type rows.
      if (const auto found = traced.find(id); found != traced.end()) {
        ++coverage.requirements;
        coverage.covered += counts_as_covered(requirement_state(*found->second)) ? 1U : 0U;
      }
    }
    // A group with nothing in scope gets no row, rather than one that claims 100% of nothing.
    if (coverage.requirements > 0) {
      group_rows.emplace_back(group.name, coverage);
    }
  }
  out << "<section id=\"coverage\"><h2>Coverage</h2>\n";
  if (!group_rows.empty()) {
    write_coverage_table(out, "By group", "Group", "group", group_rows);
  }
  write_coverage_table(out, "By type", "Type", "type", {by_type.begin(), by_type.end()});
  out << "</section>\n";
}

// Which requirements a finding is reported for, as the command line's scope decides it
// (Trace::findings): a requirement of the scope's own, only the whole project for an
// undeclared id, and always one about a file, which may hide evidence of any requirement.
std::string finding_scope(const Finding& finding) {
  // There is no default case, so that a compiler can warn when a new code has no scope chosen. The
  // return after the switch serves values outside the enumerators.
  switch (finding.code) {
    case FindingCode::kMissingStage:
    case FindingCode::kFailedEvidence:
    case FindingCode::kUnverifiedStage:
    case FindingCode::kMissingParent:
    case FindingCode::kMissingChild:
    case FindingCode::kSuspectLink:
    case FindingCode::kUnstampedLink:
    case FindingCode::kUnreviewed:
      // The leading blank is needed, as the result is put directly after "<tr".
      return fmt::format(" data-requirement=\"{}\"", html(finding.requirement_id.value_or("")));
    case FindingCode::kUnknownRequirement:
      return " data-whole-project=\"\"";
    case FindingCode::kMalformedTag:
    case FindingCode::kUnreadablePath:
      return "";
  }
  return "";
}

void write_findings(std::ostream& out, const Report& report) {
  out << "<section id=\"findings\"><h2>Findings</h2>\n";
  // Without findings the page has neither the table nor the "no-findings" paragraph, so script
  // code that looks for them must allow for their absence.
  if (report.trace.findings.empty()) {
    out << "<p>None.</p></section>\n";
    return;
  }
  out << "<table><thead><tr><th scope=\"col\">Where</th><th scope=\"col\">Code</th>"
         "<th scope=\"col\">Requirement</th><th scope=\"col\">Message</th></tr></thead><tbody>\n";
  for (const auto& finding : report.trace.findings) {
    out << fmt::format("<tr{}><td>{}</td><td>{}</td><td>{}</td><td>{}</td></tr>\n",
                       finding_scope(finding), html(finding_place(finding, false)),
                       finding_code_name(finding.code), html(finding.requirement_id.value_or("")),
                       html(finding.message));
  }
  out << "</tbody></table><p id=\"no-findings\" hidden>None.</p></section>\n";
}

// Paths left out on purpose are never left out in silence.
void write_skipped(std::ostream& out, const Report& report) {
  if (report.trace.skipped.empty()) {
    return;
  }
  out << "<section id=\"skipped\"><h2>Not scanned</h2><ul>\n";
  for (const auto& skipped : report.trace.skipped) {
    out << fmt::format("<li>{}: {}: {}</li>\n", html(skipped.path), skipped.what(),
                       html(skipped.reason));
  }
  out << "</ul></section>\n";
}

std::string scope_text(const Report& report) {
  const ScopeRequest& request = report.scope.request;
  // Must come first: the whole project has no parts to list, and the joined text would be empty.
  if (request.is_whole_project()) {
    return "the whole project";
  }
  // Each kind of filter adds one part, and each attribute one of its own: groups a and b in depth
  // read "groups a, b; in depth". Names go in raw, since write_header escapes the finished text
  // once; escaping here too would show references on the page.
  std::vector<std::string> parts;
  if (!request.groups.empty()) {
    parts.push_back(fmt::format("groups {}", fmt::join(request.groups, ", ")));
  }
  if (!request.ids.empty()) {
    parts.push_back(fmt::format("ids {}", fmt::join(request.ids, ", ")));
  }
  if (request.type) {
    parts.push_back(fmt::format("type {}", *request.type));
  }
  for (const AttributeValue& wanted : request.where) {
    parts.push_back(fmt::format("where {}={}", wanted.name, wanted.value));
  }
  if (request.under) {
    parts.push_back(fmt::format("under {}", *request.under));
  }
  if (request.depth) {
    parts.push_back("in depth");
  }
  return fmt::format("{}", fmt::join(parts, "; "));
}

// "2023-11-14 22:13:20 UTC". By the calendar, not fmt's chrono, which counts the time in
// nanoseconds and so wraps past the year 2262.
std::string utc_text(std::chrono::sys_seconds time) {
  // Floor rounds towards the past, where a plain cast would round towards zero. One second before
  // the epoch thus falls on the day before it at 23:59:59, and the time of day is never negative.
  const auto day = std::chrono::floor<std::chrono::days>(time);
  const std::chrono::year_month_day date(day);
  // Splits what is left of the day: 80000 seconds give 22:13:20.
  const std::chrono::hh_mm_ss clock(time - day);
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02} UTC", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                     clock.hours().count(), clock.minutes().count(), clock.seconds().count());
}

void write_header(std::ostream& out, const Report& report) {
  const ReportTotals totals = report.totals();
  // Brings its own leading blank, so that the sentence in the header reads correctly with a time
  // and without one.
  const std::string written =
      report.request.written_at ? " on " + utc_text(*report.request.written_at) : std::string();
  out << fmt::format(
      "<header><h1>Traceability of {}</h1>\n"
      "<p>Written by quillmark {}{}. Scope: {}.</p>\n"
      "<dl class=\"totals\"><div><dt>Requirements</dt><dd id=\"total-requirements\">{}</dd>"
      "</div><div><dt>Covered</dt><dd id=\"total-covered\">{}</dd></div><div><dt>Findings</dt>"
      "<dd id=\"total-findings\">{}</dd></div><div><dt>Files scanned</dt>"
      "<dd id=\"total-files\">{}</dd></div></dl></header>\n",
      html(report.project_name), tool_version(), written, html(scope_text(report)),
      totals.requirements, totals.covered, totals.findings, totals.files_scanned);
}

void write_filters(std::ostream& out, const Report& report) {
  // Collects the distinct types of the requirements in scope, sorted by name. The groups and
  // stages offered below come from the whole manifest instead, so a group may be offered that no
  // row belongs to.
  std::set<std::string_view> types;
  for (const auto& requirement : report.trace.requirements) {
    if (requirement.requirement->type) {
      // The view is taken from the requirement's own string. One taken from value_or would point
      // into a temporary that is gone after this statement.
      types.insert(*requirement.requirement->type);
    }
  }
  // Hidden until the script shows it: without scripts the page is the plain tables.
  out << "<form id=\"filters\" hidden><label>Search <input id=\"filter-text\" type=\"search\">"
         "</label> <label>Ids <input id=\"filter-ids\" placeholder=\"REQ-A-001,REQ-B-001\">"
         "</label> <label>Group <select id=\"filter-group\"><option value=\"\">any</option>";
  for (const auto& group : report.manifest.groups) {
    // An option without a value attribute has its text as its value, so the name stands once. Only
    // "any" needs an explicit empty value, to differ from real names.
    out << fmt::format("<option>{}</option>", html(group.name));
  }
  out << "</select></label> <label>Type <select id=\"filter-type\"><option value=\"\">any"
         "</option>";
  for (const auto type : types) {
    out << fmt::format("<option>{}</option>", html(type));
  }
  out << "</select></label> <label>Stage <select id=\"filter-stage\"><option value=\"\">any"
         "</option>";
  for (Stage stage : report.manifest.stages.all()) {
    out << fmt::format("<option>{}</option>", html(report.manifest.stages.name(stage)));
  }
  out << "</select></label> <label>State <select id=\"filter-state\"><option value=\"\">any"
         "</option>";
  for (const RequirementState state : reported_states(report.manifest.uses_model)) {
    out << fmt::format("<option>{}</option>", requirement_state_name(state));
  }
  out << "</select></label>";
  if (report.manifest.uses_model) {
    write_attribute_filters(out, report);
  }
  out << " <output id=\"shown-count\"></output></form>\n";
}

}  // namespace

void write_html_report(std::ostream& out, const Report& report) {
  // One flag for the style, the hierarchy and the script pieces here, and the same manifest field
  // for the columns and filters in the helpers. They have to agree, or script pieces would run on
  // a page without the elements they belong to.
  const bool model = report.manifest.uses_model;
  out << fmt::format(
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<title>Traceability of {}</title><style>{}{}</style></head><body>\n",
      html(report.project_name), kHtmlStyle, model ? kHtmlModelStyle : "");
  write_header(out, report);
  out << "<main><section id=\"requirements\"><h2>Requirements</h2>\n";
  write_filters(out, report);
  write_matrix(out, report);
  out << "</section>\n";
  write_coverage(out, report);
  if (model) {
    write_hierarchy(out, report);
  }
  // Called without a condition, as it writes nothing when no link is to be listed. The same holds
  // for write_skipped.
  write_suspect_links(out, report);
  write_findings(out, report);
  write_skipped(out, report);
  // The script stands after the page's content, so the elements it works on exist when it runs.
  out << "</main><script>";
  for (const HtmlScriptPiece& piece : kHtmlScript) {
    if (model || !piece.model_only) {
      // Pieces go out unescaped and in table order, since browsers do not decode references inside
      // a script element. For the same reason no piece may contain the element's closing tag.
      out << piece.text;
    }
  }
  out << "</script></body></html>\n";
}

}  // namespace tool
