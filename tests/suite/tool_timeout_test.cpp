// ISSUES_TOOL_TIMEOUT is read like the harness's own variables: an invalid value
// stops the run before any case, and matters to nothing but a run.

#include <string>

#include <gtest/gtest.h>

#include "tests/suite/faithful_script.h"
#include "tests/suite/suite_run.h"

namespace suite::test {
namespace {

TEST(ToolTimeout, InvalidValueEndsTheRunBeforeAnyCase) {
  const support::ToolOutput run = run_suite_against(fake_script(faithful_script()), {}, "soon");
  EXPECT_EQ(run.exit_code, 101);
  EXPECT_EQ(run.stdout, "");
  EXPECT_EQ(run.stderr,
            "error: ISSUES_TOOL_TIMEOUT is `soon`, should be a positive number of seconds\n");
}

TEST(ToolTimeout, ListingAndHelpIgnoreIt) {
  const Json script = fake_script(faithful_script());
  const support::ToolOutput listing = run_suite_against(script, {"--list"}, "0");
  EXPECT_EQ(listing.exit_code, 0) << listing.stderr;
  EXPECT_NE(listing.stdout.find("13 tests, 0 benchmarks"), std::string::npos);
  const support::ToolOutput help = run_suite_against(script, {"--help"}, "0");
  EXPECT_EQ(help.exit_code, 0) << help.stderr;
  EXPECT_NE(help.stdout.find("ISSUES_TOOL_TIMEOUT, when set, bounds each run of quillmark"),
            std::string::npos)
      << help.stdout;
}

}  // namespace
}  // namespace suite::test
