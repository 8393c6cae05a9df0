#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "tool/report/report.h"
#include "tool/report/review_text.h"
#include "tool/report/terminal_text.h"
#include "tool/report/text_style.h"
#include "tool/trace/hierarchy.h"

namespace tool {

namespace {

// Ids longer than this stretch their own row only, not the column of every row.
constexpr std::size_t kWidestIdColumn = 32;

std::string counted(std::size_t count, std::string_view noun) {
  return fmt::format("{} {}{}", count, noun, count == 1 ? "" : "s");
}

// "3", or with test results "3 verified".
std::string stage_count(const StageCoverage& coverage) {
  return coverage.state
             ? fmt::format("{} {}", coverage.evidence.size(), stage_state_name(*coverage.state))
             : fmt::format("{}", coverage.evidence.size());
}

// "impl:2 unit:0": the required stages with their evidence count, and the stages that have
// evidence without being required.
std::string stage_summary(const RequirementTrace& requirement, const StageTable& stages) {
  std::vector<std::string> parts;
  for (Stage stage : stages.all()) {
    const auto& coverage = requirement.stage(stage);
    if (coverage.required) {
      parts.push_back(fmt::format("{}:{}", stages.name(stage), stage_count(coverage)));
    } else if (!coverage.evidence.empty()) {
      parts.push_back(
          fmt::format("{}:{} (not required)", stages.name(stage), stage_count(coverage)));
    }
  }
  return parts.empty() ? std::string("no stages required")
                       : fmt::format("{}", fmt::join(parts, " "));
}

// A state's word coloured as good or bad; an obsolete requirement is neither.
std::string styled(RequirementState state, const std::string& word, const TextStyle& style) {
  if (state == RequirementState::kObsolete) {
    return word;
  }
  return counts_as_covered(state) ? style.good(word) : style.bad(word);
}

// The requirement's state; with test results, where "verified", "failed" and "unverified"
// may stand, or with the requirement model, where "obsolete" may, every word is padded to the
// longest so that the stages line up.
std::string verdict(const RequirementTrace& requirement, const Report& report,
                    const TextStyle& style) {
  const std::size_t width =
      report.trace.results         ? requirement_state_name(RequirementState::kUnverified).size()
      : report.manifest.uses_model ? requirement_state_name(RequirementState::kObsolete).size()
                                   : 0;
  const RequirementState state = requirement_state(requirement);
  return styled(state, fmt::format("{:<{}}", requirement_state_name(state), width), style);
}

// "  (in depth: failed)" where the state of the requirement's subtree is not its own.
std::string deep_note(const Standing* standing, const TextStyle& style) {
  if (standing == nullptr || standing->deep_state == standing->own) {
    return "";
  }
  const std::string word =
      fmt::format("in depth: {}", requirement_state_name(standing->deep_state));
  return fmt::format("  ({})", styled(standing->deep_state, word, style));
}

void write_requirement_lines(std::ostream& out, const Report& report, const TextStyle& style) {
  const Trace& trace = report.trace;
  std::size_t width = 0;
  for (const auto& requirement : trace.requirements) {
    width = std::min(kWidestIdColumn, std::max(width, requirement.requirement->id.size()));
  }
  for (const auto& requirement : trace.requirements) {
    out << fmt::format(
        "{:<{}}  {}  {}{}{}\n", terminal_text(requirement.requirement->id), width,
        verdict(requirement, report, style), stage_summary(requirement, report.manifest.stages),
        deep_note(standing_of(trace, report.manifest, *requirement.requirement), style),
        review_note(*requirement.requirement, trace));
  }
}

// "SW-001  failed  (in depth: failed)": a requirement the hierarchy links to, with its states.
std::string linked_line(const Report& report, const Requirement& linked, const TextStyle& style) {
  const Standing* standing = standing_of(report.trace, report.manifest, linked);
  if (standing == nullptr) {
    return terminal_text(linked.id);
  }
  const std::string word(requirement_state_name(standing->own));
  return fmt::format("{}  {}{}", terminal_text(linked.id), styled(standing->own, word, style),
                     deep_note(standing, style));
}

// A statement or rationale under its heading, a line of the text per line, its line ends
// kept; a final line end closes the last line rather than open an empty one.
void write_block(std::ostream& out, std::string_view heading, const std::string& text) {
  out << fmt::format("  {}:\n", heading);
  std::string_view rest = text;
  if (rest.ends_with('\n')) {
    rest.remove_suffix(1);
  }
  while (true) {
    const std::size_t end = rest.find('\n');
    out << "    " << terminal_text(rest.substr(0, end)) << '\n';
    if (end == std::string_view::npos) {
      break;
    }
    rest.remove_prefix(end + 1);
  }
}

// The requirements under `requirement`, a line each, indented by depth, in manifest order.
// One reached twice is shown in full once, then by its id alone. Walked with a stack of its
// own, so that a chain of any length prints.
void write_children(std::ostream& out, const Report& report, const Requirement& requirement,
                    const TextStyle& style) {
  const Manifest& manifest = report.manifest;
  const std::vector<const Requirement*> first = manifest.children_of(requirement);
  if (first.empty()) {
    return;
  }
  out << "  children:\n";

  struct Pending {
    const Requirement* requirement;
    std::size_t depth;
  };

  std::vector<Pending> stack;
  for (auto it = first.rbegin(); it != first.rend(); ++it) {
    stack.push_back({*it, 0});
  }
  std::vector<bool> shown(manifest.requirements.size(), false);
  while (!stack.empty()) {
    const Pending next = stack.back();
    stack.pop_back();
    const std::string indent(4 + 2 * next.depth, ' ');
    // children_of() points into Manifest::requirements.
    const auto position = static_cast<std::size_t>(next.requirement - manifest.requirements.data());
    if (shown[position]) {
      out << indent << terminal_text(next.requirement->id) << " (see above)\n";
      continue;
    }
    shown[position] = true;
    out << indent << linked_line(report, *next.requirement, style) << '\n';
    const std::vector<const Requirement*> children = manifest.children_of(*next.requirement);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      stack.push_back({*it, next.depth + 1});
    }
  }
}

// What the requirement model adds to `trace ID`: the statement, the rationale, the
// attributes, the parents, an imported requirement's other links and its file, and the tree of
// children, each with its states.
void write_model_detail(std::ostream& out, const Report& report, const Requirement& requirement,
                        const TextStyle& style) {
  if (requirement.text) {
    write_block(out, "text", *requirement.text);
  }
  if (requirement.rationale) {
    write_block(out, "rationale", *requirement.rationale);
  }
  if (!requirement.attributes.empty()) {
    out << "  attributes:\n";
    for (const AttributeValue& attribute : requirement.attributes) {
      out << fmt::format("    {}: {}\n", terminal_text(attribute.name),
                         terminal_text(attribute.value));
    }
  }
  if (!requirement.refines.empty()) {
    out << "  parents:\n";
    for (const ParentLink& link : requirement.refines) {
      const Requirement* parent = report.manifest.find_requirement(link.id);
      out << "    "
          << (parent != nullptr ? linked_line(report, *parent, style) : terminal_text(link.id))
          << '\n';
    }
  }
  if (!requirement.related.empty()) {
    out << "  related:\n";
    for (const RelatedLink& link : requirement.related) {
      out << fmt::format("    {} {}\n", terminal_text(link.relation), terminal_text(link.id));
    }
  }
  if (!requirement.file.empty()) {
    out << fmt::format("  from: {}:{}\n", terminal_text(requirement.file), requirement.line);
  }
  write_children(out, report, requirement, style);
}

// "  passed  Suite.Name" after a piece of evidence judged by test results.
std::string evidence_state(const Evidence& evidence, const Trace& trace) {
  if (!evidence.state) {
    return "";
  }
  std::vector<std::string> names;
  for (std::size_t test : evidence.tests) {
    names.push_back(terminal_text(trace.results->tests[test].display_name()));
  }
  return names.empty() ? fmt::format("  {}", evidence_state_name(*evidence.state))
                       : fmt::format("  {}  {}", evidence_state_name(*evidence.state),
                                     fmt::join(names, ", "));
}

// One line per stage and piece of evidence, so that each "path:line" can be opened.
void write_requirement_detail(std::ostream& out, const RequirementTrace& requirement,
                              const Report& report, const TextStyle& style) {
  const Trace& trace = report.trace;
  const StageTable& stages = report.manifest.stages;
  const Requirement& declared = *requirement.requirement;
  out << terminal_text(declared.id);
  if (declared.title) {
    out << ": " << terminal_text(*declared.title);
  }
  if (declared.type) {
    out << fmt::format(" (type {})", terminal_text(*declared.type));
  }
  out << '\n';
  // The stage words line up: four wide with the built-ins alone.
  const std::size_t width = stages.longest_name();
  for (Stage stage : stages.all()) {
    const auto& coverage = requirement.stage(stage);
    const std::string_view need = coverage.required ? "required" : "optional";
    if (coverage.evidence.empty()) {
      out << fmt::format("  {:<{}}  {}  {}\n", stages.name(stage), width, need,
                         coverage.required ? "missing" : "none");
    }
    for (const auto& evidence : coverage.evidence) {
      out << fmt::format("  {:<{}}  {}  {}:{}{}\n", stages.name(stage), width, need,
                         terminal_text(evidence.path), evidence.line,
                         evidence_state(evidence, trace));
    }
  }
  if (report.manifest.uses_model) {
    write_model_detail(out, report, declared, style);
  }
}

// As compilers print them, "path:line:column: error: message", so that editors and CI
// annotate the place.
void write_finding(std::ostream& out, const Finding& finding, const StageTable& stages,
                   const TextStyle& style) {
  out << fmt::format("{}: {} ", style.place(terminal_text(finding_place(finding, true))),
                     style.error("error:"));
  if (finding.code == FindingCode::kMissingStage && finding.requirement_id && finding.stage) {
    out << fmt::format(
        "{}: {} {}\n", terminal_text(*finding.requirement_id), terminal_text(finding.message),
        terminal_text(missing_stage_hint(stages, *finding.requirement_id, *finding.stage)));
  } else {
    out << terminal_text(finding.message) << '\n';
  }
}

void write_skipped(std::ostream& out, const SkippedPath& skipped, const TextStyle& style) {
  out << fmt::format("{}: {} {}: {}\n", style.place(terminal_text(skipped.path)),
                     style.warning("warning:"), skipped.what(), terminal_text(skipped.reason));
}

// What the results files held that a reader should know: test cases they disagree on, test
// cases whose file could be more than one of the project's, and tags that could belong to
// more than one test case.
void write_results_warnings(std::ostream& out, const TraceResults& results,
                            const TextStyle& style) {
  for (const auto& name : results.conflicts) {
    out << fmt::format(
        "{}: {} passed in one results file and failed in another; counted as "
        "failed\n",
        style.place(terminal_text(name)), style.warning("warning:"));
  }
  for (const auto& ambiguous : results.ambiguous) {
    const TestCase& test = results.tests[ambiguous.test];
    std::vector<std::string> candidates;
    for (const auto& candidate : ambiguous.candidates) {
      candidates.push_back(terminal_text(candidate));
    }
    out << fmt::format("{}: {} test {}: its file may be any of {}; linked to no tag\n",
                       style.place(terminal_text(test.file)), style.warning("warning:"),
                       terminal_text(test.display_name()), fmt::join(candidates, ", "));
  }
  for (const auto& ambiguous : results.ambiguous_tags) {
    std::vector<std::string> names;
    for (std::size_t test : ambiguous.tests) {
      names.push_back(terminal_text(results.tests[test].display_name()));
    }
    out << fmt::format(
        "{}: {} tag {} may belong to any of {}; linked to none (put it in one test's body, or "
        "in the comment directly above its definition)\n",
        style.place(fmt::format("{}:{}", terminal_text(ambiguous.path), ambiguous.line)),
        style.warning("warning:"), terminal_text(ambiguous.tag), fmt::join(names, ", "));
  }
}

// "; 2 results files, 40 test cases, 3 linked to no tag" after the summary, with results.
std::string results_line(const Report& report) {
  const auto& results = report.trace.results;
  if (!results) {
    return "";
  }
  const ReportTotals totals = report.totals();
  return fmt::format(
      "; {} verified, {} failed, {} unverified; {}, {}, {} linked to no tag",
      totals.in_state(RequirementState::kVerified), totals.in_state(RequirementState::kFailed),
      totals.in_state(RequirementState::kUnverified), counted(results->files, "results file"),
      counted(results->tests.size(), "test case"), results->tests.size() - results->linked_count());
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
                       report.manifest.stages.name(*request.missing), tail);
  }
  if (request.kind == ReportKind::kTrace && trace.requirements.size() == 1) {
    const auto& requirement = trace.requirements[0];
    const Standing* standing = standing_of(trace, report.manifest, *requirement.requirement);
    const std::string deep =
        standing != nullptr && standing->deep_state != standing->own
            ? fmt::format(" (in depth: {})", requirement_state_name(standing->deep_state))
            : "";
    return fmt::format("{}: {}{}, {}", terminal_text(requirement.requirement->id),
                       requirement_state_name(requirement_state(requirement)), deep, tail);
  }
  const std::string_view in_scope = report.scope.request.is_whole_project() ? "" : " in scope";
  const std::size_t obsolete = totals.in_state(RequirementState::kObsolete);
  const std::string listed_only =
      report.manifest.uses_model && obsolete > 0 ? fmt::format(", {} obsolete", obsolete) : "";
  return fmt::format("{}{}, {} covered{}, {}", counted(totals.requirements, "requirement"),
                     in_scope, totals.covered, listed_only, tail);
}

// What --baseline and --changed-since left out, so that a passing gate still shows what it
// let through and what was fixed.
void write_gate_lines(std::ostream& out, const Report& report, const TextStyle& style) {
  if (report.gate == nullptr) {
    return;
  }
  for (const Finding& finding : report.gate->fixed) {
    out << fmt::format("{}: {} {}\n", style.place(terminal_text(finding_place(finding, true))),
                       style.good("fixed:"), terminal_text(finding.message));
  }
  if (!report.request.baseline.empty()) {
    out << fmt::format("baseline {}: {} still there, {} fixed\n",
                       terminal_text(report.request.baseline),
                       counted(report.gate->known, "finding"), report.gate->fixed.size());
  }
  if (report.request.changed_since) {
    out << fmt::format("changed since {}: {} about unchanged files left out\n",
                       terminal_text(*report.request.changed_since),
                       counted(report.gate->outside_change, "finding"));
  }
}

// "not scanned: 12 *.in, 5 *.3, 3 without an extension", the most common ending first, so that
// a user sees what the scan left out and can map it; nothing when every file was read.
void write_not_scanned(std::ostream& out, const std::vector<NotScanned>& not_scanned) {
  std::vector<NotScanned> shown = not_scanned;
  std::stable_sort(shown.begin(), shown.end(), [](const NotScanned& a, const NotScanned& b) {
    if (a.ending.empty() != b.ending.empty()) {
      return b.ending.empty();
    }
    return a.count > b.count;
  });
  std::vector<std::string> parts;
  for (const auto& [ending, count] : shown) {
    parts.push_back(ending.empty() ? fmt::format("{} without an extension", count)
                                   : fmt::format("{} *{}", count, ending));
  }
  if (!parts.empty()) {
    out << fmt::format(
        "not scanned: {} (no language is known for them; [scan.extensions] maps an ending or a "
        "name)\n",
        fmt::join(parts, ", "));
  }
}

}  // namespace

void write_text_report(std::ostream& out, const Report& report) {
  const TextStyle style(report.request.color);
  if (report.request.kind == ReportKind::kTrace) {
    for (const auto& requirement : report.trace.requirements) {
      write_requirement_detail(out, requirement, report, style);
      write_review_detail(out, report.manifest, *requirement.requirement, report.trace);
    }
  } else {
    write_requirement_lines(out, report, style);
  }
  for (const auto& finding : report.trace.findings) {
    write_finding(out, finding, report.manifest.stages, style);
  }
  for (const auto& skipped : report.trace.skipped) {
    write_skipped(out, skipped, style);
  }
  if (report.trace.results) {
    write_results_warnings(out, *report.trace.results, style);
  }
  write_gate_lines(out, report, style);
  write_not_scanned(out, report.trace.not_scanned);
  for (const auto& note : report.trace.notes) {
    out << fmt::format("{} {}\n", style.note("note:"), terminal_text(note));
  }
  out << summary_line(report) << results_line(report) << '\n';
}

}  // namespace tool
