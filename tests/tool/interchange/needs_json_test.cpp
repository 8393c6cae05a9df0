/*
 * Checks the needs.json reader on small texts held here and on one real export from the
 * interchange folder. A text goes through read_needs_json, and the tests compare the needs it
 * gives, its warnings as described() words them, or the message error_of() catches. Faults come in
 * two sorts: a bad member leaves a warning and the rest is read, while a text that is no needs
 * file throws. Expected lines count from the start of the raw strings, so a line added to one
 * moves the numbers.
 */
#include "tool/interchange/needs_json.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tool/interchange/interchange_files.h"

namespace {

// The message read_needs_json throws, or "" when it throws none.
std::string error_of(std::string_view text, const std::optional<std::string>& version = {}) {
  // Catches InterchangeError alone: an exception of another type leaves the helper and fails the
  // test that called it.
  try {
    tool::read_needs_json(text, "needs.json", version);
  } catch (const tool::InterchangeError& error) {
    return error.what();
  }
  return "";
}

// Turns the warnings into text so that a test can compare the whole list at once, which checks
// their number, order and wording together.
std::vector<std::string> described(const tool::NeedsFile& file) {
  std::vector<std::string> lines;
  for (const tool::InterchangeWarning& warning : file.warnings) {
    lines.push_back(tool::describe(warning));
  }
  return lines;
}

// Two versions, pretty-printed as `sphinx-build -b needs` writes with an indent.
constexpr std::string_view kTwoVersions = R"({
  "current_version": "1.1",
  "project": "brakes",
  "versions": {
    "1.0": {
      "needs": {
        "REQ_1": {"id": "REQ_1", "title": "Old", "type": "req", "links": []}
      }
    },
    "1.1": {
      "needs": {
        "REQ_1": {
          "id": "REQ_1", "title": "Brake on demand", "content": "The car shall brake.\nAlways.",
          "type": "req", "status": "open", "links": ["ARCH_1"], "tags": ["safety", "asil-b"],
          "docname": "requirements/brakes", "doctype": ".rst", "lineno": 12
        },
        "ARCH_1": {
          "id": "ARCH_1", "title": "Pedal", "type": "arch", "status": null, "links": [], "tags": []
        }
      }
    }
  }
})";

TEST(NeedsJson, ReadsTheCurrentVersionsNeeds) {
  const tool::NeedsFile file = tool::read_needs_json(kTwoVersions, "needs.json");
  EXPECT_EQ("1.1", file.version);
  EXPECT_EQ("brakes", file.project);
  // In the order of their ids.
  ASSERT_EQ(2U, file.needs.size());
  EXPECT_EQ("ARCH_1", file.needs[0].id);
  const tool::Need& need = file.needs[1];
  EXPECT_EQ("REQ_1", need.id);
  EXPECT_EQ("Brake on demand", need.title);
  EXPECT_EQ("The car shall brake.\nAlways.", need.content);
  EXPECT_EQ("req", need.type);
  EXPECT_EQ("open", need.status);
  EXPECT_EQ(std::vector<std::string>{"ARCH_1"}, need.links);
  // The outer parentheses keep the comma inside the braces from splitting the macro's arguments;
  // the one-element list above needs none.
  EXPECT_EQ((std::vector<std::string>{"safety", "asil-b"}), need.tags);
  // Joined from "docname" and "doctype": "requirements/brakes" and ".rst". The source line is
  // "lineno", a line of that .rst file and not of the JSON text.
  EXPECT_EQ("requirements/brakes.rst", need.source_file);
  EXPECT_EQ(12U, need.source_line);
  // REQ_1 opens an object in both versions: no one line is known for it.
  EXPECT_EQ(0U, need.line);
  EXPECT_EQ(17U, file.needs[0].line);
  // A null status reads as an empty one, and the empty list of warnings below shows that null is
  // not reported as a wrong type.
  EXPECT_EQ("", file.needs[0].status);
  EXPECT_EQ(std::vector<std::string>{}, described(file));

  // A version passed by the caller wins over "current_version", which is "1.1" here.
  const tool::NeedsFile old = tool::read_needs_json(kTwoVersions, "needs.json", "1.0");
  ASSERT_EQ(1U, old.needs.size());
  EXPECT_EQ("Old", old.needs[0].title);
}

TEST(NeedsJson, WarnsAboutMembersOfTheWrongTypeAndReadsTheRest) {
  constexpr std::string_view kText = R"({"current_version": "", "versions": {"": {"needs": {
"A": {"id": "A", "title": 7, "links": "B", "tags": ["ok", 3]},
"B": [],
"C": {"id": "D"}}}}})";
  const tool::NeedsFile file = tool::read_needs_json(kText, "needs.json");
  // "A" stays although its title and links are unusable; "B" is left out as a whole, which makes
  // "C" the second need.
  ASSERT_EQ(2U, file.needs.size());
  // The fault is judged per element: the 3 is dropped with a warning and "ok" is kept.
  EXPECT_EQ(std::vector<std::string>{"ok"}, file.needs[0].tags);
  EXPECT_EQ("C", file.needs[1].id);
  EXPECT_EQ(
      (std::vector<std::string>{
          "needs.json:2: \"A\": \"title\" is number, not a string",
          "needs.json:2: \"A\": \"links\" is string, not a list",
          "needs.json:2: \"A\": \"tags\" holds number, not a string",
          "needs.json: \"B\": is array, not a need's object",
          "needs.json:4: \"C\": is listed as \"C\" but its id is \"D\"; the list's name is used",
      }),
      described(file));
}

TEST(NeedsJson, RefusesWhatIsNoNeedsFile) {
  // Far more levels than the reader takes. It stops at the first bracket past the limit of 128,
  // hence column 129 in the message expected below.
  std::string deep(10'000, '[');
  deep += std::string(10'000, ']');

  // `text` owns its characters because the deeply nested row is built at run time; the other
  // members can view literals.
  struct Row {
    std::string_view fault;
    std::string text;
    std::optional<std::string> version;
    std::string_view error;
  };

  // The messages are compared whole, with the file name that error_of() passes in front. An
  // unknown version is answered with the list of those the file has, or "none".
  const Row rows[] = {
      {"not JSON",
       "<REQ-IF/>",
       {},
       "needs.json: not a needs.json: line 1, column 1: syntax error while parsing value - "
       "invalid literal; last read: '<'"},
      {"nested too deep",
       deep,
       {},
       "needs.json: not a needs.json: line 1, column 129: arrays and objects nest deeper than 128 "
       "levels"},
      {"no versions",
       R"({"current_version": ""})",
       {},
       "needs.json: not a needs.json: it is no object with a \"current_version\" string and a "
       "\"versions\" object"},
      {"an unknown version", std::string(kTwoVersions), "2.0",
       "needs.json: no version \"2.0\" (versions: \"1.0\", \"1.1\")"},
      {"a current version it lacks",
       R"({"current_version": "3", "versions": {}})",
       {},
       "needs.json: no version \"3\" (versions: none)"},
      {"a version without needs",
       R"({"current_version": "", "versions": {"": {}}})",
       {},
       "needs.json: version \"\" holds no \"needs\" object"},
  };
  // The trace puts the row's fault into a failure's message, since the rows share one assertion.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fault);
    EXPECT_EQ(row.error, error_of(row.text, row.version));
  }
}

// The needs.json of a real site, as sphinx-needs 5.1 wrote it: on one line, its version "".
TEST(NeedsJson, ReadsARealNeedsFile) {
  // Has to come before the read, which throws when the file cannot be opened, and has to stand in
  // the test's own body, since GTEST_SKIP returns from the function it is in.
  SKIP_WITHOUT_INTERCHANGE_FILES();
  const tool::NeedsFile file = tool::read_needs_json(
      tool_test::read_interchange_file("needs/safety-critical-rust-coding-guidelines.needs.json"),
      "guidelines.needs.json");
  EXPECT_EQ("", file.version);
  EXPECT_EQ("Safety-Critical Rust Coding Guidelines", file.project);
  ASSERT_EQ(135U, file.needs.size());
  EXPECT_EQ(std::vector<std::string>{}, described(file));
  // Looked up by id, so that the checks do not depend on where the need stands among the 135.
  const auto guideline =
      std::ranges::find(file.needs, std::string_view("gui_0cuTYG8RVYjg"), &tool::Need::id);
  // Ends the test here when the id is missing, before the end iterator would be dereferenced.
  ASSERT_NE(file.needs.end(), guideline);
  EXPECT_EQ("Ensure reads of union fields produce valid values for the field's type",
            guideline->title);
  EXPECT_EQ("guideline", guideline->type);
  EXPECT_EQ("draft", guideline->status);
  EXPECT_EQ((std::vector<std::string>{"defect", "safety", "undefined-behavior"}), guideline->tags);
  EXPECT_TRUE(guideline->content.starts_with(
      "Ensure that the underlying bytes constitute a valid value for that field's type"));
  EXPECT_EQ("coding-guidelines/types-and-traits/gui_0cuTYG8RVYjg.rst", guideline->source_file);
  EXPECT_EQ(9U, guideline->source_line);
  // The whole file is one line, so the need's line in the JSON is 1, while its line in the .rst
  // source above is 9.
  EXPECT_EQ(1U, guideline->line);
  // Needs are ordered by id, which puts a "bib_" entry ahead of the "gui_" ones.
  EXPECT_EQ("bib_7y0GAMmtMhch", file.needs.front().id);
  EXPECT_EQ("bibliography", file.needs.front().type);
  EXPECT_EQ(25, std::ranges::count(file.needs, std::string_view("guideline"), &tool::Need::type));
}

}  // namespace
