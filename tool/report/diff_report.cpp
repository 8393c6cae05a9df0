/*
 * Holds what the forms of a diff share: the label of a side, the summary in words and the choice
 * of writer. Labels come back unescaped, and the text and Markdown writers escape them for their
 * own output.
 */
#include "tool/report/diff_report.h"

#include <vector>

#include <fmt/format.h>

namespace tool {

std::string diff_side_label(const DiffSideName& side) {
  if (side.is_work_tree()) {
    return "the work tree";
  }
  // A commit name shorter than 12 characters is kept whole.
  return fmt::format("{} ({})", side.revision, side.commit.substr(0, 12));
}

// Kinds with a count of zero are left out: one added and two changed give "1 requirement added, 2
// requirements changed".
std::string diff_summary(const TraceDiff& diff) {
  struct Count {
    std::size_t count;
    std::string_view one;
    std::string_view many;
  };

  const Count counts[] = {
      {diff.added.size(), "requirement added", "requirements added"},
      {diff.removed.size(), "requirement removed", "requirements removed"},
      {diff.changed.size(), "requirement changed", "requirements changed"},
      {diff.evidence.size(), "stage with evidence gained or lost",
       "stages with evidence gained or lost"},
      {diff.states.size(), "state changed", "states changed"},
      {diff.suspect.size(), "suspect link", "suspect links"},
  };
  std::vector<std::string> parts;
  for (const Count& count : counts) {
    if (count.count > 0) {
      parts.push_back(fmt::format("{} {}", count.count, count.count == 1 ? count.one : count.many));
    }
  }
  return fmt::format("{}", fmt::join(parts, ", "));
}

bool has_diff_form(ReportFormat format) {
  return format != ReportFormat::kSarif;
}

void write_diff_report(std::ostream& out, const DiffReport& report, ReportFormat format) {
  switch (format) {
    case ReportFormat::kJson:
      write_diff_json(out, report);
      return;
    case ReportFormat::kMarkdown:
      write_diff_markdown(out, report);
      return;
    case ReportFormat::kHtml:
      write_diff_html(out, report);
      return;
    // Both leave the switch for the text writer below, so kSarif, which has_diff_form() refuses,
    // would still produce text.
    case ReportFormat::kText:
    case ReportFormat::kSarif:
      break;
  }
  write_diff_text(out, report);
}

}  // namespace tool
