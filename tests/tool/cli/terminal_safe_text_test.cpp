// The text report of a hostile checkout: file names, tags, titles, types and a test's failure
// message that hold terminal controls and invalid UTF-8 come out as escapes, whole reports
// compared byte for byte.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tool/scratch.h"
#include "tests/tool/spawn.h"

namespace {

constexpr std::string_view kManifest =
    "[scan]\n"
    "roots = [\"tests\"]\n"
    "[[requirements]]\n"
    "id = \"REQ-A\"\n"
    "title = \"log\\u001b[2J in\\r\\u009b31m\"\n"
    "type = \"T\\u0007\"\n"
    "required_stages = [\"unit\"]\n"
    "[[requirements]]\n"
    "id = \"REQ-B\"\n"
    "required_stages = [\"unit\", \"impl\"]\n";

// A failure message that clears the screen and then forges a finding (the reader of results
// makes its line end a blank).
constexpr std::string_view kResults =
    "<?xml version=\"1.0\"?>\n<testsuites><testsuite name=\"t\"><testcase classname=\"c\" "
    "name=\"adds\"><failure message=\"boom&#27;[2J&#10;src/x.rs:1:1: error: forged\"/>"
    "</testcase></testsuite></testsuites>\n";

class TerminalSafeText : public testing::Test {
 protected:
  TerminalSafeText() {
    project_.write("quillmark.toml", kManifest);
    // Retitles the terminal's window (OSC 0 ... BEL).
    project_.write("tests/a\x1b]0;owned\x07.cpp", "TEST_CASE(\"adds\") {\n  // [unit->REQ-A]\n}\n");
    // A carriage return and a byte that is no UTF-8 in the name; colours in two tags.
    project_.write("tests/b\rc\xE9.cpp",
                   "// [unit->REQ-\x1b[31mX] [unit -> \x1b[1m]\n// [unit->REQ-B]\n");
    project_.write("results.xml", kResults);
  }

  tool_test::ChildOutput run(const std::vector<std::string>& arguments) const {
    return tool_test::run_child(QUILLMARK_PATH, arguments, project_.path());
  }

  tool_test::ScratchDir project_;
};

TEST_F(TerminalSafeText, CheckEscapesWhatTheCheckoutHolds) {
  const auto output = run({"check", "--results", "results.xml"});
  EXPECT_EQ(1, output.exit_code);
  EXPECT_EQ(
      "REQ-A  failed      unit:1 failed\n"
      "REQ-B  missing     impl:0 unit:1 unverified\n"
      "quillmark.toml:9:6: error: REQ-B: missing impl evidence (add a [impl->REQ-B] tag in a "
      "comment of the code that implements it)\n"
      "quillmark.toml:9:6: error: REQ-B: no passing unit test: of its 1 evidence, 0 skipped, 1 "
      "in no test case of the results\n"
      "tests/a\\x1b]0;owned\\x07.cpp:2: error: unit evidence of REQ-A: test \"c.adds\" failed: "
      "boom\\x1b[2J src/x.rs:1:1: error: forged\n"
      "tests/b\\rc\xEF\xBF\xBD.cpp:1:4: error: malformed tag \"[unit->REQ-\\x1b[31mX]\": a "
      "requirement id may only hold letters, digits, '-', '_' and '.' (write tags as "
      "[stage->ID], stage one of doc, impl, unit, int)\n"
      "tests/b\\rc\xEF\xBF\xBD.cpp:1:23: error: malformed tag \"[unit -> \\x1b[1m]\": no blanks "
      "are allowed around \"->\" (write tags as [stage->ID], stage one of doc, impl, unit, int)\n"
      "2 requirements, 0 covered, 5 findings, 2 files scanned; 0 verified, 1 failed, 0 "
      "unverified; 1 results file, 1 test case, 0 linked to no tag\n",
      output.out);
  EXPECT_EQ("", output.err);
}

// A tag two test cases could own is said in a warning line, whose path is the checkout's too.
TEST_F(TerminalSafeText, AnAmbiguousTagsWarningEscapesItsPath) {
  project_.write("tests/d\x1b[2J/CMakeLists.txt",
                 "add_test(NAME first COMMAND true)\n# [unit->REQ-B]\n"
                 "add_test(NAME second COMMAND true)\n");
  project_.write("ctest.xml",
                 "<testsuite name=\"t\"><testcase classname=\"first\" name=\"first\"/>"
                 "<testcase classname=\"second\" name=\"second\"/></testsuite>");
  const auto output = run({"check", "--results", "ctest.xml"});
  EXPECT_NE(std::string::npos,
            output.out.find("tests/d\\x1b[2J/CMakeLists.txt:2: warning: tag [unit->REQ-B] may "
                            "belong to any of first, second; linked to none"))
      << output.out;
  EXPECT_EQ(std::string::npos, output.out.find('\x1b')) << output.out;
}

TEST_F(TerminalSafeText, TraceEscapesTitlesTypesAndPaths) {
  const auto output = run({"trace", "REQ-A", "--results", "results.xml"});
  EXPECT_EQ(1, output.exit_code);
  EXPECT_EQ(
      "REQ-A: log\\x1b[2J in\\r\\u{9b}31m (type T\\x07)\n"
      "  doc   optional  none\n"
      "  impl  optional  none\n"
      "  unit  required  tests/a\\x1b]0;owned\\x07.cpp:2  failed  c.adds\n"
      "  int   optional  none\n"
      "tests/a\\x1b]0;owned\\x07.cpp:2: error: unit evidence of REQ-A: test \"c.adds\" failed: "
      "boom\\x1b[2J src/x.rs:1:1: error: forged\n"
      "tests/b\\rc\xEF\xBF\xBD.cpp:1:4: error: malformed tag \"[unit->REQ-\\x1b[31mX]\": a "
      "requirement id may only hold letters, digits, '-', '_' and '.' (write tags as "
      "[stage->ID], stage one of doc, impl, unit, int)\n"
      "tests/b\\rc\xEF\xBF\xBD.cpp:1:23: error: malformed tag \"[unit -> \\x1b[1m]\": no blanks "
      "are allowed around \"->\" (write tags as [stage->ID], stage one of doc, impl, unit, int)\n"
      "REQ-A: failed, 3 findings, 2 files scanned; 0 verified, 1 failed, 0 unverified; 1 results "
      "file, 1 test case, 0 linked to no tag\n",
      output.out);
}

}  // namespace
