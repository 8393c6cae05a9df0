/*
 * Pins down when the check functions pass, and the exact text and source line of the failures they
 * raise. A check runs inside a callable handed to failure_of(), which returns the failure or
 * nothing, so a failing check becomes a value to compare. Exit status checks are fed hand-made
 * results instead of a real process, report checks a parsed document, and substring checks plain
 * text. The longer lists of messages are tables whose rows hold a name for the trace, the check to
 * run and the whole expected message.
 */
#include "support/checks.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/text.h"
#include "tests/support/failure_of.h"

namespace support {
namespace {

using test::failure_of;

// Builds a result without starting a process; `std::nullopt` makes a run that left no exit code.
// The values are given by position, so exit code, standard output and standard error have to stay
// the first three members of ToolOutput. No command name is set, which is why messages about these
// results speak of "the tool".
ToolOutput ended_with(std::optional<std::int32_t> exit_code, std::string out = "",
                      std::string err = "") {
  return {exit_code, std::move(out), std::move(err)};
}

TEST(ExitStatusCheck, FormsPassExactlyWhenTheirComparisonHolds) {
  struct Row {
    std::optional<std::int32_t> exit_code;
    bool equals_0;
    bool equals_2;
    bool not_0;
  };

  // The last row is the one to keep in mind: a run without an exit code equals neither 0 nor 2,
  // yet it does count as not zero, so a tool ended by a signal passes check_exit_code_not_zero().
  const Row rows[] = {
      {0, true, false, false},
      {2, false, true, true},
      {1, false, false, true},
      {std::nullopt, false, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.exit_code ? std::to_string(*row.exit_code) : "none");
    const ToolOutput output = ended_with(row.exit_code);
    // failure_of() returns nothing for a check that passed, so the negation reads as "passed" and
    // can be compared with the column.
    EXPECT_EQ(!failure_of([&] { check_exit_code_with_output(output, 0); }), row.equals_0);
    EXPECT_EQ(!failure_of([&] { check_exit_code(output, 0); }), row.equals_0);
    EXPECT_EQ(!failure_of([&] { check_exit_code(output, 2); }), row.equals_2);
    // An own message may change only the text of a failure, so this form shares its column with
    // the plain one above.
    EXPECT_EQ(!failure_of([&] { check_exit_code(output, 2, "own message"); }), row.equals_2);
    EXPECT_EQ(!failure_of([&] { check_exit_code_not_zero(output); }), row.not_0);
  }
}

// Standard error holds a byte that is not valid UTF-8, and the message must show U+FFFD in its
// place. Both streams keep their final newline: the empty line before `actual` is the newline that
// ends `more` followed by the one the message adds.
TEST(ExitStatusCheck, FailureCarriesBothWholeStreamsAsText) {
  const ToolOutput output = ended_with(2, "{\"findings\": []}\n", "error: bad \xFF byte\nmore\n");
  // The check has to stay on the very next line, because that is the number the failure must
  // report; anything put between the two breaks the last expectation.
  const unsigned line = __LINE__ + 1;
  const auto failure = failure_of([&] { check_exit_code_with_output(output, 0); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message,
            "the tool exited with 2, expected 0\n"
            "assertion `actual == expected` failed: stdout={\"findings\": []}\n"
            " stderr=error: bad \xEF\xBF\xBD byte\nmore\n\n"
            "  actual: 2\n"
            "expected: 0");
  EXPECT_EQ(failure->where.line(), line);
}

TEST(ExitStatusCheck, FailureCarriesAMegabyteOfStderrWhole) {
  const std::string err(1024 * 1024, 'e');
  const auto failure = failure_of([&] { check_exit_code_with_output(ended_with(1, "", err), 0); });
  ASSERT_TRUE(failure);
  // The needle runs from the label through all 1024 * 1024 bytes to the line with the actual
  // value, so a text that was shortened, or had a note about its length put in, would not match.
  EXPECT_NE(failure->message.find(" stderr=" + err + "\n  actual: 1\n"), std::string::npos);
}

TEST(ExitStatusCheck, FailureTexts) {
  struct Row {
    std::string_view name;
    std::function<void()> check;
    std::string message;
  };

  // Neither result is given an exit code, and the expected messages show it as `none`. The signal
  // number and the command name fill the first line of the message instead.
  const ToolOutput segfault{.signal = 11, .command_name = "quillmark check"};
  const ToolOutput abort_with_core{
      .signal = 6, .core_dumped = true, .command_name = "quillmark list"};
  // An own message given along with the output brings its own separator: the text ends in a colon
  // and a space because `stdout=` follows it directly. In the row for "not zero" the last line
  // still reads `expected: 0`, there meaning the value that must not occur.
  const Row rows[] = {
      {"own lead before the output",
       [] {
         check_exit_code_with_output(ended_with(1, "out", "err"), 0,
                                     "FR scope should ignore NFR missing impl: ");
       },
       "the tool exited with 1, expected 0\n"
       "assertion `actual == expected` failed: FR scope should ignore NFR missing impl: "
       "stdout=out stderr=err\n  actual: 1\nexpected: 0"},
      {"ended by a signal", [&] { check_exit_code_with_output(segfault, 0); },
       "quillmark check was ended by signal 11 (SIGSEGV), expected 0\n"
       "assertion `actual == expected` failed: stdout= stderr=\n"
       "  actual: none (ended by a signal)\nexpected: 0"},
      {"ended by a signal that dumped core", [&] { check_exit_code(abort_with_core, 1); },
       "quillmark list was ended by signal 6 (SIGABRT) and dumped core, expected 1\n"
       "assertion `actual == expected` failed\n  actual: none (ended by a signal)\nexpected: 1"},
      {"ended without a known signal", [] { check_exit_code(ended_with(std::nullopt), 0); },
       "the tool ended without an exit code, expected 0\n"
       "assertion `actual == expected` failed\n  actual: none (ended by a signal)\nexpected: 0"},
      {"own fixed message", [] { check_exit_code(ended_with(0), 1, "REQ-C in scope must fail"); },
       "the tool exited with 0, expected 1\n"
       "assertion `actual == expected` failed: REQ-C in scope must fail\n"
       "  actual: 0\nexpected: 1"},
      {"not zero",
       [] {
         // The name is added by hand, so that this message starts with the command instead of "the
         // tool".
         ToolOutput passed = ended_with(0);
         passed.command_name = "quillmark check";
         check_exit_code_not_zero(passed);
       },
       "quillmark check exited with 0, expected a status other than 0\n"
       "assertion `actual != expected` failed\n  actual: 0\nexpected: 0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto failure = failure_of(row.check);
    // This ends the whole test at a row whose check passed, since there is no failure to read a
    // message from. A message that merely differs lets the remaining rows run.
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, row.message);
  }
}

TEST(ReportChecks, FailureShowsLocationActualAndExpected) {
  // Several values are misfits on purpose: a path with a backslash, a line number written as a
  // float, and a string under `groups` where a list is asked for. The rows below reach them by
  // their keys and positions.
  const Json report = parse_stdout_json(R"({
    "requirements": [{"type": "NFR", "stages": {"impl": {"evidence": [
      {"path": "src\\code.py", "line": 4.0}]}}}],
    "findings": [{"code": "missing_stage", "requirementId": "REQ-C-001"}],
    "filter": {"effectiveIds": ["REQ-A-001"], "groups": "phase-1"},
    "summary": {"requirementCount": 2}})");

  struct Row {
    std::string_view name;
    std::function<void()> check;
    std::string message;
  };

  const Row rows[] = {
      {"text",
       [&] {
         check_text(report, {"requirements", 0, "type"}, "FR");
       },
       "assertion `actual == expected` failed at requirements → 0 → type\n"
       "  actual: \"NFR\"\nexpected: \"FR\""},
      {"text with a backslash",
       [&] {
         // The parsed path holds a single backslash. The message prints the value as JSON, which
         // doubles it, and the C++ literal doubles it once more.
         check_text(report, {"requirements", 0, "stages", "impl", "evidence", 0, "path"},
                    "src/code.py");
       },
       "assertion `actual == expected` failed at requirements → 0 → stages → impl → evidence → "
       "0 → path\n  actual: \"src\\\\code.py\"\nexpected: \"src/code.py\""},
      {"text on a missing member",
       [&] {
         // `groups` is a string, so position 0 in it leads nowhere. That reads as null and fails
         // the comparison like any other wrong value.
         check_text(report, {"filter", "groups", 0}, "phase-1");
       },
       "assertion `actual == expected` failed at filter → groups → 0\n"
       "  actual: null\nexpected: \"phase-1\""},
      {"integer against a float",
       [&] {
         // 4.0 and 4 are the same number, but only an integer in the JSON satisfies the check; the
         // message keeps the `.0`, as the two lines would look alike without it.
         check_integer(report, {"requirements", 0, "stages", "impl", "evidence", 0, "line"}, 4);
       },
       "assertion `actual == expected` failed at requirements → 0 → stages → impl → evidence → "
       "0 → line\n  actual: 4.0\nexpected: 4"},
      {"integer",
       [&] {
         check_integer(report, {"summary", "requirementCount"}, 3);
       },
       "assertion `actual == expected` failed at summary → requirementCount\n"
       "  actual: 2\nexpected: 3"},
      {"length", [&] { check_length(report, {"findings"}, 0); },
       "assertion `actual == expected` failed for the length of findings\n"
       "  actual: 1\nexpected: 0\n"
       "   array: [{\"code\":\"missing_stage\",\"requirementId\":\"REQ-C-001\"}]"},
      {"length of a missing member", [&] { check_length(report, {"missing"}, 0); },
       "expected an array at missing, found null"},
      {"string list",
       [&] {
         check_string_list(report, {"filter", "effectiveIds"}, {"REQ-A-001", "REQ-B-001"});
       },
       "assertion `actual == expected` failed at filter → effectiveIds\n"
       "  actual: [\"REQ-A-001\"]\nexpected: [\"REQ-A-001\", \"REQ-B-001\"]"},
      {"string list of a string",
       [&] {
         // The expected list is empty, and a string must not pass for one: the wrong kind is
         // reported before any entries are compared.
         check_string_list(report, {"filter", "groups"}, {});
       },
       "expected an array at filter → groups, found \"phase-1\""},
      {"numbers in another order",
       [] {
         check_equal({4, 3}, {3, 4});
       },
       "assertion `actual == expected` failed\n  actual: [4, 3]\nexpected: [3, 4]"},
      {"numbers one short",
       [] {
         check_equal({}, {3, 4});
       },
       "assertion `actual == expected` failed\n  actual: []\nexpected: [3, 4]"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto failure = failure_of(row.check);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, row.message);
  }
}

TEST(ReportChecks, PassWhenTheValuesMatch) {
  const Json report = parse_stdout_json(
      R"({"findings": [], "filter": {"effectiveIds": ["A", "B"]}, "n": 2, "t": "x"})");
  // The calls share one callable, so the first to fail skips those after it; the test fails
  // whichever it is.
  EXPECT_FALSE(failure_of([&] {
    check_length(report, {"findings"}, 0);
    check_string_list(report, {"filter", "effectiveIds"}, {"A", "B"});
    check_integer(report, {"n"}, 2);
    check_text(report, {"t"}, "x");
    check_equal({3, 4}, {3, 4});
  }));
}

TEST(ReportChecks, FailureIsReportedAtTheCallersLine) {
  // An empty Json is null, so looking up `a` in it yields null and the check is certain to fail.
  // As above, the call must stay directly below this line.
  const unsigned line = __LINE__ + 1;
  const auto failure = failure_of([] { check_text(Json(), {"a"}, "b"); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->where.line(), line);
  // Only the end is compared, since the compiler may put a directory before the file name.
  EXPECT_TRUE(std::string_view(failure->where.file_name()).ends_with("checks_test.cpp"));
}

TEST(SubstringChecks, OwnMessageComesFirstWithTheNeedle) {
  // text_form() turns the stray byte into U+FFFD, so the messages and needles below are written
  // with the three bytes of that character.
  const std::string stderr_text = text_form("error: unknown group \xFF\"x\"\n");

  struct Row {
    std::string_view name;
    std::function<void()> check;
    std::string message;
  };

  // The text gets a line of its own below the needle only when the own message does not show it
  // already. The first and the last row have it in their message, so no such line follows; the
  // second lacks it and gets it quoted and escaped. An empty text without a message is still
  // shown, as `""`.
  const Row rows[] = {
      {"contains, message shows the text",
       [&] {
         check_contains(stderr_text, "invalid argument", fmt::format("stderr={}", stderr_text));
       },
       "assertion `text contains needle` failed: stderr=error: unknown group \xEF\xBF\xBD\"x\"\n"
       "\n  needle: \"invalid argument\""},
      {"contains, message without the text",
       [&] { check_contains(stderr_text, "invalid argument", "no argument error"); },
       "assertion `text contains needle` failed: no argument error\n"
       "  needle: \"invalid argument\"\n"
       "    text: \"error: unknown group \xEF\xBF\xBD\\\"x\\\"\\n\""},
      {"contains, no message", [&] { check_contains("", "invalid argument", ""); },
       "assertion `text contains needle` failed\n  needle: \"invalid argument\"\n    text: \"\""},
      {"does not contain",
       [] {
         check_not_contains("error: manifest_error: x", "manifest_error",
                            "unknown group is operational, not manifest_error: "
                            "error: manifest_error: x");
       },
       "assertion `text does not contain needle` failed: unknown group is operational, not "
       "manifest_error: error: manifest_error: x\n  needle: \"manifest_error\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto failure = failure_of(row.check);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, row.message);
  }
  // The needle with U+FFFD is found because the text was converted before; the raw byte is no
  // longer in it.
  EXPECT_FALSE(failure_of([&] {
    check_contains(stderr_text, "unknown group \xEF\xBF\xBD", "stderr");
    check_not_contains(stderr_text, "manifest_error", "stderr");
  }));
}

}  // namespace
}  // namespace support
