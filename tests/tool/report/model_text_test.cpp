// What `trace ID` prints of the requirement model: the tree of children, each requirement
// reached twice shown in full once, and the project's text kept from driving the terminal;
// the check lines with the state in depth; and the Markdown summary's gaps.
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/tool/model_links.h"
#include "tool/report/report.h"

namespace tool {
namespace {

// SYS-1 <- SW-1, SW-2;  SW-1, SW-2 <- T-1;  T-1 <- T-2;  SW-2 <- T-3 (obsolete).
Manifest diamond() {
  Manifest manifest = parse_manifest(
      "[[requirements]]\nid = \"SYS-1\"\nrequired_stages = [\"doc\"]\n"
      "[[requirements]]\nid = \"SW-1\"\nrequired_stages = [\"impl\"]\n"
      "[[requirements]]\nid = \"SW-2\"\nrequired_stages = [\"impl\"]\n"
      "[[requirements]]\nid = \"T-1\"\nrequired_stages = [\"unit\"]\n"
      "[[requirements]]\nid = \"T-2\"\nrequired_stages = [\"unit\"]\n"
      "[[requirements]]\nid = \"T-3\"\nrequired_stages = [\"unit\"]\n");
  // The statement and the owner carry escape sequences that would clear the screen and set the
  // window title if they reached a terminal raw. T-1 names two parents, which is what makes the
  // tree reach it twice.
  tool_test::apply_model(manifest, {{"SYS-1",
                                     {},
                                     std::nullopt,
                                     false,
                                     "first line\n\x1b[2Jsecond line\n",
                                     std::nullopt,
                                     {{"owner", "ann\x1b]0;x\x07"}}},
                                    {"SW-1", {"SYS-1"}},
                                    {"SW-2", {"SYS-1"}},
                                    {"T-1", {"SW-1", "SW-2"}},
                                    {"T-2", {"T-1"}},
                                    {"T-3", {"SW-2"}, "obsolete"}});
  return manifest;
}

std::string report_in(ReportFormat format, const Manifest& manifest, ReportKind kind,
                      const std::vector<std::string>& ids) {
  // The scan result is made by hand, with one tag each for SYS-1, SW-1, SW-2 and T-1. T-2 has
  // none, and that single gap makes everything above it missing in depth. T-3 has none either, but
  // is obsolete.
  FileScan file{"src/a.rs", {}, {}, {}};
  file.tags = {{Stage::kDoc, "SYS-1", 1, 4},
               {Stage::kImpl, "SW-1", 2, 4},
               {Stage::kImpl, "SW-2", 3, 4},
               {Stage::kUnit, "T-1", 4, 4}};
  ScanResult scan;
  scan.files.push_back(std::move(file));
  scan.files_scanned = 1;
  // An empty list of ids puts the whole manifest in scope, as the check reports below rely on; a
  // trace passes the one id it is about.
  const Scope scope = resolve_scope(manifest, {{}, ids, {}});
  const Trace trace = build_trace(manifest, scope, scan);
  ReportRequest request;
  request.kind = kind;
  const Report report{request, manifest, scope, trace, "demo", nullptr};
  std::ostringstream out;
  write_report(out, report, format);
  return out.str();
}

std::string text_report(const Manifest& manifest, ReportKind kind,
                        const std::vector<std::string>& ids) {
  return report_in(ReportFormat::kText, manifest, kind, ids);
}

// T-1 is written with its child T-2 under SW-1, the first parent reached, and as a bare reference
// under SW-2. The state in depth is added only where it differs from the requirement's own, so T-2
// has no such note. Control bytes come out as visible text, and the stamp is the first six digits
// of the fingerprint.
TEST(ModelText, TraceShowsTheTreeOfChildrenWithEachReachedTwiceInFullOnce) {
  const Manifest manifest = diamond();
  EXPECT_EQ(
      "SYS-1\n"
      "  doc   required  src/a.rs:1\n"
      "  impl  optional  none\n"
      "  unit  optional  none\n"
      "  int   optional  none\n"
      "  text:\n"
      "    first line\n"
      "    \\x1b[2Jsecond line\n"
      "  attributes:\n"
      "    owner: ann\\x1b]0;x\\x07\n"
      "  children:\n"
      "    SW-1  covered  (in depth: missing)\n"
      "      T-1  covered  (in depth: missing)\n"
      "        T-2  missing\n"
      "    SW-2  covered  (in depth: missing)\n"
      "      T-1 (see above)\n"
      "      T-3  obsolete\n"
      "  fingerprint  1:2cccbbb5efea0c7c045e990505da10c5 (stamp 2cccbb)\n"
      "SYS-1: covered (in depth: missing), 0 findings, 1 file scanned\n",
      text_report(manifest, ReportKind::kTrace, {"SYS-1"}));
  // Seen from the middle of the tree, the parents are listed one step up only, so SYS-1 does not
  // appear. The missing T-2 is shown as a child but is no finding, because only T-1 is in scope.
  EXPECT_EQ(
      "T-1\n"
      "  doc   optional  none\n"
      "  impl  optional  none\n"
      "  unit  required  src/a.rs:4\n"
      "  int   optional  none\n"
      "  parents:\n"
      "    SW-1  covered  (in depth: missing)\n"
      "    SW-2  covered  (in depth: missing)\n"
      "  children:\n"
      "    T-2  missing\n"
      "  fingerprint  1:ff946f6c5ca893886d30f8781987df1e (stamp ff946f)\n"
      "T-1: covered (in depth: missing), 0 findings, 1 file scanned\n",
      text_report(manifest, ReportKind::kTrace, {"T-1"}));
}

// Every state word is as wide as "obsolete", so that the stages line up.
TEST(ModelText, CheckLinesSayTheStateInDepthWhereItIsNotTheOwn) {
  // Only T-2 gives a finding: it lacks its unit tag, while T-3 lacks one too but is obsolete. The
  // position 14:6 is the opening quote of T-2's id in the manifest text. The totals add up as 4
  // covered, 1 obsolete and 1 missing, 6 in all.
  EXPECT_EQ(
      "SYS-1  covered   doc:1  (in depth: missing)\n"
      "SW-1   covered   impl:1  (in depth: missing)\n"
      "SW-2   covered   impl:1  (in depth: missing)\n"
      "T-1    covered   unit:1  (in depth: missing)\n"
      "T-2    missing   unit:0\n"
      "T-3    obsolete  unit:0\n"
      "quillmark.toml:14:6: error: T-2: missing unit evidence (add a [unit->T-2] tag in a "
      "comment of a unit test)\n"
      "6 requirements, 4 covered, 1 obsolete, 1 finding, 1 file scanned\n",
      text_report(diamond(), ReportKind::kCheck, {}));
}

// The summary for a CI job's page lists the gaps: an obsolete requirement is none.
TEST(ModelText, TheMarkdownSummaryListsNoObsoleteRequirementAsNotCovered) {
  // Finding T-2 first proves that the list of gaps is there at all; without that, the absence of
  // T-3 would show nothing.
  const std::string summary = report_in(ReportFormat::kMarkdown, diamond(), ReportKind::kCheck, {});
  EXPECT_NE(std::string::npos, summary.find("| T-2 |"));
  EXPECT_EQ(std::string::npos, summary.find("| T-3 |"));
}

}  // namespace
}  // namespace tool
