/*
 * Runs a table of texts through tool_output_limit and checks the byte count or the exact error. A
 * helper folds both outcomes into one string, so one comparison serves accepted and refused rows.
 */
#include "support/tool_output_limit.h"

#include <string>

#include <gtest/gtest.h>

#include "harness/fatal_error.h"

namespace support {
namespace {

std::string limit_or_error(const char* variable) {
  try {
    return std::to_string(tool_output_limit(variable));
  } catch (const harness::FatalError& error) {
    return error.message;
  }
}

TEST(ToolOutputLimit, IsAPositiveNumberOfBytesWithAnOptionalUnit) {
  struct Row {
    const char* variable;
    std::string limit;
  };
  const std::string rejected = "should be a positive number of bytes, optionally followed by "
                               "K, M or G";
  // Null gives the default, while an empty text is refused. Units are powers of 1024: 64K is 64 *
  // 1024 = 65536. The last two rows exceed 64 bits differently: the nines do so as digits alone,
  // but 17179869184 is 2^34 and fits until G multiplies it by 2^30, giving 2^64.
  const Row kRows[] = {
      {nullptr, "268435456"},
      {"1", "1"},
      {"65536", "65536"},
      {"64K", "65536"},
      {"256M", "268435456"},
      {"2G", "2147483648"},
      {"0", "ISSUES_TOOL_OUTPUT_LIMIT is `0`, " + rejected},
      {"", "ISSUES_TOOL_OUTPUT_LIMIT is ``, " + rejected},
      {"-5", "ISSUES_TOOL_OUTPUT_LIMIT is `-5`, " + rejected},
      {"64k", "ISSUES_TOOL_OUTPUT_LIMIT is `64k`, " + rejected},
      {"1.5M", "ISSUES_TOOL_OUTPUT_LIMIT is `1.5M`, " + rejected},
      {"64KB", "ISSUES_TOOL_OUTPUT_LIMIT is `64KB`, " + rejected},
      {" 64", "ISSUES_TOOL_OUTPUT_LIMIT is ` 64`, " + rejected},
      {"99999999999999999999", "ISSUES_TOOL_OUTPUT_LIMIT is `99999999999999999999`, " + rejected},
      {"17179869184G", "ISSUES_TOOL_OUTPUT_LIMIT is `17179869184G`, " + rejected},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.variable == nullptr ? "unset" : row.variable);
    EXPECT_EQ(limit_or_error(row.variable), row.limit);
  }
}

}  // namespace
}  // namespace support
