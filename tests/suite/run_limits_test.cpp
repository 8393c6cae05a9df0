// ISSUES_TOOL_TIMEOUT and ISSUES_TOOL_OUTPUT_LIMIT are read like the harness's own
// variables: an invalid value stops the run before any case, and matters to nothing
// but a run.

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tests/suite/faithful_script.h"
#include "tests/suite/suite_run.h"

namespace suite::test {
namespace {

// Each variable is broken in a run of its own, because stderr is compared whole and must hold the
// message for that one alone.
TEST(RunLimits, InvalidValueEndsTheRunBeforeAnyCase) {
  struct Row {
    std::string_view variable, value, error;
  };
  constexpr Row kRows[] = {
      {"ISSUES_TOOL_TIMEOUT", "soon",
       "error: ISSUES_TOOL_TIMEOUT is `soon`, should be a positive number of seconds\n"},
      {"ISSUES_TOOL_OUTPUT_LIMIT", "lots",
       "error: ISSUES_TOOL_OUTPUT_LIMIT is `lots`, should be a positive number of bytes, "
       "optionally followed by K, M or G\n"},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.variable);
    // Empty arguments ask for a full run. The bad value reaches the suite alone, through env(1);
    // set in this process, it would also fail the run_program() call that starts the suite.
    const support::ToolOutput run = run_suite_against(
        fake_script(faithful_script()), {}, {{std::string(row.variable), std::string(row.value)}});
    EXPECT_EQ(run.exit_code, 101);
    // Nothing on stdout means the error came before any report of a case.
    EXPECT_EQ(run.stdout, "");
    EXPECT_EQ(run.stderr, row.error);
  }
}

TEST(RunLimits, ListingAndHelpIgnoreThem) {
  const Json script = fake_script(faithful_script());
  // Zero is a number but not a positive one, so a full run would refuse both values.
  const SuiteEnvironment invalid = {{"ISSUES_TOOL_TIMEOUT", "0"},
                                    {"ISSUES_TOOL_OUTPUT_LIMIT", "0"}};
  const support::ToolOutput listing = run_suite_against(script, {"--list"}, invalid);
  EXPECT_EQ(listing.exit_code, 0) << listing.stderr;
  // The count has to be changed here when the suite gains or loses a case.
  EXPECT_NE(listing.stdout.find("13 tests, 0 benchmarks"), std::string::npos);
  const support::ToolOutput help = run_suite_against(script, {"--help"}, invalid);
  EXPECT_EQ(help.exit_code, 0) << help.stderr;
  // Fragments are enough, so the rest of the help text can change freely.
  for (const std::string_view text :
       {"ISSUES_TOOL_TIMEOUT, when set, bounds each run of quillmark",
        "ISSUES_TOOL_OUTPUT_LIMIT, when set, bounds what is kept of each output stream"}) {
    EXPECT_NE(help.stdout.find(text), std::string::npos) << help.stdout;
  }
}

}  // namespace
}  // namespace suite::test
