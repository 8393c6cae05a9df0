// Every form of one diff, byte for byte, against the files in tests/tool/report/golden/:
// one requirement of each kind of change, with titles, statements, ids and paths that the
// markup forms must escape and the text form must keep from the terminal.
//
// After a change to a form, UPDATE_GOLDEN=1 writes the files anew instead of comparing
// (build/tests/tool/tool_tests --gtest_filter='DiffForms.*').
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/tool/golden_files.h"
#include "tool/report/diff_report.h"

namespace {

using tool::RequirementState;
using tool::WordEdit;

// The diff is filled in by hand, not computed from two manifests, so its parts need not agree:
// REQ-B-001 has an entry in states but none in changed. The golden files hold these values, so an
// edit here means writing them anew.
tool::TraceDiff hostile_diff() {
  tool::TraceDiff diff;
  diff.added = {{"REQ-N-001", "Show <b>new</b> | *data* @team"}, {"REQ-N-002", std::nullopt}};
  // The ESC byte starts a colour sequence that would turn a terminal's text red if passed on as it
  // is; the double tildes are strikethrough in Markdown.
  diff.removed = {{"REQ-O-001", "Old ~~one~~ \x1b[31mred"}};
  tool::RequirementChange change;
  change.id = "REQ-A-001";
  // Each field gives its value before, then its value after. std::nullopt is a field that was not
  // set, here a rationale that only the newer side has.
  change.fields = {{"title", "Read input", "Read the <input>"},
                   {"text", "The tool shall read files", "The tool shall read `every` file"},
                   {"rationale", std::nullopt, "Users asked & waited"}};
  // Nothing derives these runs from the text field above, so the two must be kept in step: kSame
  // with kRemoved spells the old statement, kSame with kAdded the new one.
  change.text_words = {{WordEdit::kSame, "The tool shall read"},
                       {WordEdit::kRemoved, "files"},
                       {WordEdit::kAdded, "`every` file"}};
  change.attributes = {{"asil", "B", "D"}};
  change.refines = {{"SYS-002"}, {"SYS-001"}};
  change.required_stages = {{"unit"}, {}};
  diff.changed = {change};
  // The first entry has a place in both lists and the second leaves one list empty, so both shapes
  // get written. A bare bar in a path would end a Markdown table cell.
  diff.evidence = {{"REQ-A-001", "impl", {{"src/new file.rs", 3}}, {{"src/a|b.rs", 7}}},
                   {"REQ-O-001", "doc", {}, {{"docs/<guide>.md", 2}}}};
  // The last two states are optional: the first entry omits them and the second gives them.
  diff.states = {{"REQ-A-001", RequirementState::kCovered, RequirementState::kMissing, std::nullopt,
                  std::nullopt},
                 {"REQ-B-001", RequirementState::kVerified, RequirementState::kFailed,
                  RequirementState::kVerified, RequirementState::kFailed}};
  diff.suspect = {{"REQ-A-001", "unit", "tests/a_test.rs", 12}};
  return diff;
}

struct Form {
  tool::ReportFormat format;
  std::string_view golden;
};

constexpr Form kForms[] = {{tool::ReportFormat::kText, "diff.txt"},
                           {tool::ReportFormat::kJson, "diff.json"},
                           {tool::ReportFormat::kHtml, "diff.html"},
                           {tool::ReportFormat::kMarkdown, "diff.md"}};

TEST(DiffForms, EachFormIsItsGoldenFileByteForByte) {
  const tool::TraceDiff diff = hostile_diff();
  const tool::DiffReport report{
      diff, {"origin/main", "0123456789abcdef0123456789abcdef01234567"}, {}, "demo"};
  for (const Form& form : kForms) {
    // All forms fail at the same source line, so the trace is what tells which one differs.
    SCOPED_TRACE(form.golden);
    std::ostringstream out;
    tool::write_diff_report(out, report, form.format);
    tool_test::expect_golden(REPORT_GOLDEN_DIR, form.golden, out.str());
  }
}

TEST(DiffForms, AnEmptyDiffSaysSoInEachForm) {
  const tool::TraceDiff diff;
  // Both revision ids are longer than the 12 characters that the expected headings show of them.
  const tool::DiffReport report{
      diff, {"v1", "aaaaaaaaaaaaaaaaaaaa"}, {"v2", "bbbbbbbbbbbbbbbbbbbb"}, "demo"};
  std::ostringstream text;
  tool::write_diff_text(text, report);
  EXPECT_EQ(
      "diff v1 (aaaaaaaaaaaa) .. v2 (bbbbbbbbbbbb)\n"
      "no change to requirements, evidence or states\n",
      text.str());
  std::ostringstream markdown;
  tool::write_diff_markdown(markdown, report);
  EXPECT_EQ(
      "## Traceability of demo: v1 (aaaaaaaaaaaa) to v2 (bbbbbbbbbbbb)\n\n"
      "No change to requirements, evidence or states.\n",
      markdown.str());
}

}  // namespace
