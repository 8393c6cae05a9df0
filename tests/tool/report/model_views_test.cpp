// What the HTML page and the Markdown summary show of the requirement model: statements,
// attributes, the coverage by level and the tree of requirements. The manifest and the trace
// are made here, as parse_manifest and build_trace would give them, so that the forms are
// tested apart from the reading of the manifest and the judging of the hierarchy.
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tool/report/report.h"

namespace tool {
namespace {

// The order of the requirements matters: the fixture and the tests address them by position, 0 for
// SYS-001, 1 for SW-001, 2 for SW-002 and 3 for DES-001. Only SW-001 has a title, and it holds
// markup that must be escaped.
constexpr std::string_view kManifest =
    "[types]\n"
    "SYS = { description = \"System\" }\n"
    "SW = { description = \"Software\" }\n"
    "DES = { description = \"Design\" }\n"
    "[[requirements]]\n"
    "id = \"SYS-001\"\n"
    "type = \"SYS\"\n"
    "required_stages = [\"doc\"]\n"
    "[[requirements]]\n"
    "id = \"SW-001\"\n"
    "title = \"Brake <fast>\"\n"
    "type = \"SW\"\n"
    "required_stages = [\"impl\"]\n"
    "[[requirements]]\n"
    "id = \"SW-002\"\n"
    "type = \"SW\"\n"
    "required_stages = [\"impl\"]\n"
    "[[requirements]]\n"
    "id = \"DES-001\"\n"
    "type = \"DES\"\n"
    "required_stages = [\"impl\"]\n";

// SYS-001 is refined by SW-001 and SW-002, and both are refined by DES-001. Everything is
// covered but SW-002, which lacks its impl evidence: SYS-001 is covered on its own and
// missing in depth.
class ModelViews : public testing::Test {
 protected:
  // Parses the plain manifest, then sets by hand what the model adds to it, and last the trace
  // with its verdicts. Nothing checks these parts against each other, so a change to the parents,
  // the evidence or the standings must be carried through to the other two.
  void SetUp() override {
    manifest_ = parse_manifest(kManifest);
    manifest_.uses_model = true;
    // An attribute with a list takes only those values, and one with std::nullopt takes free text.
    // QM, A, B is not alphabetical, so a filter that sorted declared values would be noticed. No
    // requirement set up here has a status.
    manifest_.attributes = {
        {"status", "", std::vector<std::string>{"draft", "approved", "obsolete"}},
        {"asil", "safety level", std::vector<std::string>{"QM", "A", "B"}},
        {"owner", "who answers for it", std::nullopt}};
    auto& sys = manifest_.requirements[0];
    // The statement holds an angle bracket, an ampersand, quotes and a line end, each of which the
    // page has to write in escaped form.
    sys.text = "The car shall <stop> & \"hold\"\nwithin 2 s";
    sys.attributes = {{"asil", "B"}, {"owner", "Ann & Bo"}};
    manifest_.requirements[1].refines = {{"SYS-001", 0, 0}};
    manifest_.requirements[1].attributes = {{"asil", "B"}};
    manifest_.requirements[2].refines = {{"SYS-001", 0, 0}};
    manifest_.requirements[2].attributes = {{"asil", "QM"}, {"owner", "Cy"}};
    manifest_.requirements[3].refines = {{"SW-001", 0, 0}, {"SW-002", 0, 0}};
    // The children are listed by position and mirror the refines set above: 0 has 1 and 2, and
    // both of those have 3. The two directions are stored separately and must agree.
    manifest_.children = {{1, 2}, {3}, {3}, {}};
    for (const Requirement& requirement : manifest_.requirements) {
      // The trace keeps a pointer to the requirement inside manifest_, so the vector must not grow
      // or be replaced once this loop has run. Changing an element in place is fine.
      RequirementTrace traced{&requirement, {}};
      // There is one slot for each stage of the manifest, required or not, because the slots are
      // found by stage_index.
      traced.stages.resize(manifest_.stages.size());
      for (Stage stage : requirement.required_stages) {
        traced.stages[stage_index(stage)].required = true;
        // SW-002 keeps its required stage but gets no evidence, which is the one gap in this
        // project.
        if (requirement.id != "SW-002") {
          traced.stages[stage_index(stage)].evidence.push_back({"src/a.c", 1, std::nullopt, {}});
        }
      }
      trace_.requirements.push_back(traced);
    }
    using enum RequirementState;
    // One standing for each requirement, in the same order. SYS-001 is covered by its own evidence
    // but missing in depth, because SW-002 below it is missing. The last number is the level, 1
    // for SYS-001 down to 3 for DES-001.
    trace_.standings = {{kCovered, true, false, kMissing, 1},
                        {kCovered, true, true, kCovered, 2},
                        {kMissing, false, false, kMissing, 2},
                        {kCovered, true, true, kCovered, 3}};
  }

  // Writes the members as they stand at the time of the call, so a test can change manifest_ or
  // trace_ first and then look at the result.
  std::string written(ReportFormat format) const {
    const Scope scope;
    const Report report{request_, manifest_, scope, trace_, "demo", nullptr};
    std::ostringstream out;
    write_report(out, report, format);
    return out.str();
  }

  ReportRequest request_;
  Manifest manifest_;
  // Points into manifest_.requirements, and its standings run parallel to that vector.
  Trace trace_;
};

// The text between `begin` and the first `end` after it, both included; empty when absent.
std::string between(const std::string& text, std::string_view begin, std::string_view end) {
  const std::size_t from = text.find(begin);
  // A missing begin is passed on as npos, so one test below covers both failures. The search for
  // end starts at begin itself, not after it, so end must not occur within begin. In "a<b>c" with
  // "<" and ">", from is 1 and to is 3, and the length 3 + 1 - 1 gives "<b>".
  const std::size_t to = from == std::string::npos ? from : text.find(end, from);
  return to == std::string::npos ? "" : text.substr(from, to + end.size() - from);
}

// Level 2 shows the difference between the columns and the total: of two SW requirements only
// SW-001 is covered, on its own and in depth. SYS-001 counts as covered but not in depth, hence 1
// and 0.
TEST_F(ModelViews, TheMarkdownCountsEachLevelOnItsOwnAndInDepth) {
  EXPECT_EQ(
      "### Coverage by level\n\n"
      "| Level | Type | Requirements | Covered | Covered in depth |\n"
      "|---:|---|---:|---:|---:|\n"
      "| 1 | SYS | 1 | 1 | 0 |\n"
      "| 2 | SW | 2 | 1 | 1 |\n"
      "| 3 | DES | 1 | 1 | 1 |\n",
      between(written(ReportFormat::kMarkdown), "### Coverage by level",
              "| 3 | DES | 1 | 1 | 1 |\n"));
}

// The outer call cuts out the levels table by its id, so that the inner one cannot pick up the
// body of another table on the page.
TEST_F(ModelViews, ThePageCountsEachLevelOnItsOwnAndInDepth) {
  EXPECT_EQ(
      "<tbody>\n"
      "<tr data-level=\"1\" data-type=\"SYS\"><th scope=\"row\">1</th><td>SYS</td><td>1</td>"
      "<td>1</td><td>0</td></tr>\n"
      "<tr data-level=\"2\" data-type=\"SW\"><th scope=\"row\">2</th><td>SW</td><td>2</td>"
      "<td>1</td><td>1</td></tr>\n"
      "<tr data-level=\"3\" data-type=\"DES\"><th scope=\"row\">3</th><td>DES</td><td>1</td>"
      "<td>1</td><td>1</td></tr>\n"
      "</tbody>",
      between(between(written(ReportFormat::kHtml), "<table id=\"levels\">", "</table>"), "<tbody>",
              "</tbody>"));
}

// The attributes appear twice in a row: as JSON inside an HTML attribute, where every quote
// becomes an entity, and as a list to read. The line end in the statement is written as a
// character reference.
TEST_F(ModelViews, EachRowShowsItsStatementAttributesAndStateInDepthEscaped) {
  const std::string page = written(ReportFormat::kHtml);
  const std::string row = between(page, "<tr data-id=\"SYS-001\"", "</tr>");
  EXPECT_NE(std::string::npos,
            row.find(" data-level=\"1\" data-deep=\"missing\" data-deep-covered=\"no\" "
                     "data-attributes=\"{&quot;asil&quot;:&quot;B&quot;,&quot;owner&quot;:"
                     "&quot;Ann &amp; Bo&quot;}\">"))
      << row;
  EXPECT_NE(std::string::npos,
            row.find("<td class=\"statement\">The car shall &lt;stop&gt; &amp; &quot;hold&quot;"
                     "&#10;within 2 s</td><td class=\"attributes\"><ul><li>asil: B</li>"
                     "<li>owner: Ann &amp; Bo</li></ul></td>"))
      << row;
  // Covered on its own, missing in depth.
  EXPECT_NE(std::string::npos, row.find("<td class=\"covered\">&#10003; covered</td>"
                                        "<td class=\"missing\">&#10007; missing</td>"))
      << row;
  EXPECT_NE(std::string::npos, page.find("<th scope=\"col\">Statement</th>"));
  // Searches the whole page, not just the row, so that a raw copy of the statement anywhere else
  // fails too.
  EXPECT_EQ(std::string::npos, page.find("<stop>"));
}

TEST_F(ModelViews, ThePageFiltersByTheAttributesSetInScope) {
  const std::string form = between(written(ReportFormat::kHtml), "<form id=\"filters\"", "</form>");
  // Declared values in their order; free text by the values set, sorted; no choice for an
  // attribute nobody sets.
  EXPECT_NE(std::string::npos,
            form.find("<label>asil <select data-attribute=\"asil\"><option value=\"\">any</option>"
                      "<option>QM</option><option>A</option><option>B</option></select></label>"))
      << form;
  // Owner declares no values, so the choices are gathered from SYS-001 and SW-002, the two that
  // set it.
  EXPECT_NE(std::string::npos,
            form.find("<label>owner <select data-attribute=\"owner\"><option value=\"\">any"
                      "</option><option>Ann &amp; Bo</option><option>Cy</option></select>"))
      << form;
  // Status declares three values, but no requirement carries one, so the filter is left out.
  EXPECT_EQ(std::string::npos, form.find("data-attribute=\"status\"")) << form;
}

// DES-001 stands under both SW-001 and SW-002. Inner lists close with a list item's end tag right
// after them, so the first closing tag followed by a line end is that of the whole tree.
TEST_F(ModelViews, TheTreeShowsARequirementUnderEachParentWithItsStates) {
  EXPECT_EQ(
      "<ul class=\"tree\">\n"
      "<li><span class=\"id\">SYS-001</span>: <span class=\"state covered\">covered</span>, in "
      "depth <span class=\"state missing\">missing</span><ul>\n"
      "<li><span class=\"id\">SW-001</span> Brake &lt;fast&gt;: <span class=\"state covered\">"
      "covered</span>, in depth <span class=\"state covered\">covered</span><ul>\n"
      "<li><span class=\"id\">DES-001</span>: <span class=\"state covered\">covered</span>, in "
      "depth <span class=\"state covered\">covered</span></li></ul></li>\n"
      "<li><span class=\"id\">SW-002</span>: <span class=\"state missing\">missing</span>, in "
      "depth <span class=\"state missing\">missing</span><ul>\n"
      "<li><span class=\"id\">DES-001</span>: <span class=\"state covered\">covered</span>, in "
      "depth <span class=\"state covered\">covered</span></li></ul></li></ul></li></ul>\n",
      between(written(ReportFormat::kHtml), "<ul class=\"tree\">", "</ul>\n"));
}

// The status and the standing are both set by hand, since nothing here judges one from the other.
// The row of SW-002 stays on the page, while level 2 drops from two requirements to one, the
// covered SW-001.
TEST_F(ModelViews, AnObsoleteRequirementIsListedButCountedInNoLevel) {
  manifest_.requirements[2].attributes.push_back({"status", "obsolete"});
  trace_.standings[2] = {RequirementState::kObsolete, false, false, RequirementState::kObsolete, 2};
  const std::string page = written(ReportFormat::kHtml);
  EXPECT_NE(std::string::npos, page.find("<tr data-id=\"SW-002\""));
  EXPECT_NE(std::string::npos,
            page.find("<tr data-level=\"2\" data-type=\"SW\"><th scope=\"row\">2</th><td>SW</td>"
                      "<td>1</td><td>1</td><td>1</td></tr>"));
  EXPECT_NE(std::string::npos, written(ReportFormat::kMarkdown).find("| 2 | SW | 1 | 1 | 1 |\n"));
}

TEST_F(ModelViews, ATreeOfRequirementsListsTheSubtreeOfOneWithTwoParentsOnce) {
  // A ladder: each level's two requirements both refine the two above, so that a tree that
  // showed every path would double with each level.
  constexpr std::size_t kLevels = 40;
  Manifest manifest;
  manifest.uses_model = true;
  // Both vectors get their full size before any element is filled in, so the pointers that the
  // trace takes later stay valid.
  manifest.requirements.resize(2 * kLevels);
  manifest.children.resize(2 * kLevels);
  for (std::size_t i = 0; i < manifest.requirements.size(); ++i) {
    manifest.requirements[i].id = "R-" + std::to_string(i);
    // No parser runs here, so the index from id to position has to be filled in as well.
    manifest.requirement_positions[manifest.requirements[i].id] = i;
    if (i >= 2) {
      // Rounds down to the first of the pair and steps back one pair: 4 and 5 both give 2, so each
      // refines R-2 and R-3. For the first pair, 0 and 1, the unsigned subtraction would wrap,
      // hence the check on i.
      const std::size_t above = i / 2 * 2 - 2;
      manifest.requirements[i].refines = {{"R-" + std::to_string(above), 0, 0},
                                          {"R-" + std::to_string(above + 1), 0, 0}};
      manifest.children[above].push_back(i);
      manifest.children[above + 1].push_back(i);
    }
  }
  Trace trace;
  for (const Requirement& requirement : manifest.requirements) {
    trace.requirements.push_back(
        {&requirement, std::vector<StageCoverage>(manifest.stages.size())});
  }
  // Default standings are enough, because this test looks at the shape of the tree and not at the
  // states.
  trace.standings.resize(manifest.requirements.size());
  const Scope scope;
  const Report report{request_, manifest, scope, trace, "ladder", nullptr};
  std::ostringstream out;
  write_html_report(out, report);
  const std::string tree = between(out.str(), "<ul class=\"tree\">", "</ul>\n");
  // The two at the top appear once each, and the two on each of the 39 levels below appear under
  // two parents, which makes 2 + 4 * 39 = 158 items. Writing every path would double the count at
  // each level and reach 2^41 - 2.
  std::size_t items = 0;
  for (std::size_t at = tree.find("<li>"); at != std::string::npos;
       at = tree.find("<li>", at + 1)) {
    ++items;
  }
  // Each requirement once under each of its parents, its subtree under the first only.
  EXPECT_EQ(2 + 4 * (kLevels - 1), items);
  // The note stands in for the subtree where a requirement is met again under its second parent.
  EXPECT_NE(std::string::npos, tree.find("(its requirements are listed above)"));
}

// Each requirement has exactly one child, so the tree nests 60,000 lists deep. A writer that
// called itself for each level could run out of stack here.
TEST_F(ModelViews, AChainOfRequirementsDeeperThanTheCallStackIsWrittenWhole) {
  constexpr std::size_t kLength = 60'000;
  Manifest manifest;
  manifest.uses_model = true;
  manifest.requirements.resize(kLength);
  manifest.children.resize(kLength);
  for (std::size_t i = 0; i < kLength; ++i) {
    manifest.requirements[i].id = "R-" + std::to_string(i);
    manifest.requirement_positions[manifest.requirements[i].id] = i;
    if (i > 0) {
      manifest.requirements[i].refines = {{"R-" + std::to_string(i - 1), 0, 0}};
      // The child is recorded with its parent, one position back; R-0 has no parent and is the
      // only root.
      manifest.children[i - 1].push_back(i);
    }
  }
  Trace trace;
  for (const Requirement& requirement : manifest.requirements) {
    trace.requirements.push_back(
        {&requirement, std::vector<StageCoverage>(manifest.stages.size())});
  }
  trace.standings.resize(kLength);
  const Scope scope;
  const Report report{request_, manifest, scope, trace, "chain", nullptr};
  std::ostringstream out;
  write_html_report(out, report);
  const std::string page = out.str();
  // R-59999 is the deepest item, so finding it shows that the writer went all the way down.
  EXPECT_NE(std::string::npos, page.find("<span class=\"id\">R-59999</span>"));
  // The last closing tags before the end of the section belong to the outermost lists, so they
  // show that the writer also came all the way back up.
  EXPECT_NE(std::string::npos, page.find("</li></ul></li></ul>\n</section>"));
}

}  // namespace
}  // namespace tool
