#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "tool/diff/trace_diff.h"
#include "tool/report/format.h"

namespace tool {

// One side of a diff as the reports name it.
struct DiffSideName {
  // The revision as given; empty for the work tree.
  std::string revision;
  // The full name of its commit; empty for the work tree.
  std::string commit;

  bool is_work_tree() const { return revision.empty(); }
};

// Everything a report of `diff` shows. Every form renders this one value.
struct DiffReport {
  const TraceDiff& diff;
  DiffSideName before;
  DiffSideName after;
  // The project's directory name, for titles.
  std::string project_name;
};

// "HEAD~1 (3f2a9c1)", or "the work tree".
std::string diff_side_label(const DiffSideName& side);

// The figures every form's summary gives, in words: "1 added, 2 changed, ...", or nothing
// for an empty diff.
std::string diff_summary(const TraceDiff& diff);

// The forms a diff is written in: text, JSON, Markdown and HTML; SARIF, a form for findings,
// has none.
bool has_diff_form(ReportFormat format);

// Writes `report` in `format`, one of those has_diff_form() takes.
void write_diff_report(std::ostream& out, const DiffReport& report, ReportFormat format);

// For people: a section per kind of change, a line per requirement, the statement's words as
// [-removed-]{+added+}, and the summary.
void write_diff_text(std::ostream& out, const DiffReport& report);
// One JSON document: "from", "to", "added", "removed", "changed", "evidence", "states",
// "suspect", "summary" and "version".
void write_diff_json(std::ostream& out, const DiffReport& report);
// A pull request's comment: the summary and a table per kind of change.
void write_diff_markdown(std::ostream& out, const DiffReport& report);
// One self-contained page with the tables of the Markdown form; nothing is fetched.
void write_diff_html(std::ostream& out, const DiffReport& report);

}  // namespace tool
