/*
 * Checks how tool_time_limit reads the text of a time limit, passed in directly so that the
 * environment stays untouched. One helper turns both outcomes, a limit or a fatal error, into a
 * string that the tables compare.
 */
#include "support/tool_time_limit.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "harness/fatal_error.h"

namespace support {
namespace {

// Gives "none" for no limit, the error's message on failure, and otherwise the seconds as
// std::to_string prints them, with six decimals: .5 becomes 0.500000.
std::string limit_or_error(const char* variable) {
  try {
    const std::optional<Seconds> limit = tool_time_limit(variable);
    return limit ? std::to_string(limit->count()) : "none";
  } catch (const harness::FatalError& error) {
    return error.message;
  }
}

TEST(ToolTimeLimit, IsAPositiveDecimalNumberOfSecondsOrNone) {
  struct Row {
    const char* variable;
    std::string limit;
  };

  // A null pointer stands for an unset variable, while an empty string is an error. Huge values
  // are capped at 1000000000 seconds.
  const Row kRows[] = {
      {nullptr, "none"},
      {"2", "2.000000"},
      {"0.5", "0.500000"},
      {"007.25", "7.250000"},
      {".5", "0.500000"},
      {"3.", "3.000000"},
      {"99999999999999999999", "1000000000.000000"},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.variable == nullptr ? "unset" : row.variable);
    EXPECT_EQ(limit_or_error(row.variable), row.limit);
  }
}

TEST(ToolTimeLimit, AnythingElseNamesTheVariableAndItsValue) {
  for (const char* variable : {"", "0", "0.000", "-1", "+1", " 1", "1 ", "1e3", "inf", "nan",
                               "1.2.3", ".", "1,5", "0x10", "2s"}) {
    SCOPED_TRACE(variable);
    EXPECT_EQ(limit_or_error(variable), std::string("ISSUES_TOOL_TIMEOUT is `") + variable +
                                            "`, should be a positive number of seconds");
  }
}

}  // namespace
}  // namespace support
