/*
 * Checks how a decimal count is parsed, how a thread count is picked from an option, a variable
 * and the processor count, and which values leave capture on. parse_number hands back its error
 * text next to the value, while thread_count throws FatalError, so thread_count_or_error folds
 * both results into one string that a table row can compare.
 */
#include "harness/environment.h"

#include <string>

#include <gtest/gtest.h>

#include "harness/fatal_error.h"
#include "harness/number.h"

namespace harness {
namespace {

TEST(Number, ReadsDecimalCountsAndNamesWhatIsWrong) {
  struct Row {
    std::string_view text;
    std::optional<std::size_t> value;
    std::string_view error;
  };

  // 18446744073709551615 is 2^64 - 1, the last value a 64-bit std::size_t holds; one more
  // overflows. One leading plus is accepted, so `+2` is 2, but a bare `+` or a second plus is an
  // invalid digit.
  const Row kRows[] = {
      {"0", 0, ""},
      {"7", 7, ""},
      {"007", 7, ""},
      {"+2", 2, ""},
      {"18446744073709551615", 18446744073709551615u, ""},
      {"", std::nullopt, "cannot parse integer from empty string"},
      {"+", std::nullopt, "invalid digit found in string"},
      {"++2", std::nullopt, "invalid digit found in string"},
      {"-1", std::nullopt, "invalid digit found in string"},
      {" 2", std::nullopt, "invalid digit found in string"},
      {"2 ", std::nullopt, "invalid digit found in string"},
      {"0x10", std::nullopt, "invalid digit found in string"},
      {"18446744073709551616", std::nullopt, "number too large to fit in target type"},
      {"99999999999999999999999", std::nullopt, "number too large to fit in target type"},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.text);
    const ParsedNumber parsed = parse_number(row.text);
    EXPECT_EQ(row.value, parsed.value);
    EXPECT_EQ(row.error, parsed.error);
  }
}

std::string thread_count_or_error(std::optional<std::size_t> option, const char* variable,
                                  unsigned processors) {
  try {
    return std::to_string(thread_count(option, variable, processors));
  } catch (const FatalError& error) {
    return error.message;
  }
}

TEST(Environment, ThreadCountComesFromOptionThenVariableThenMachine) {
  struct Row {
    std::optional<std::size_t> option;
    const char* variable;
    unsigned processors;
    std::string count;
  };

  // A given option hides even an unreadable variable: {3, "bad", 8} gives 3. An empty variable
  // counts as set and is refused, unlike null. Zero processors still yields one thread.
  const Row kRows[] = {
      {3, "5", 8, "3"},
      {3, "bad", 8, "3"},
      {std::nullopt, "5", 8, "5"},
      {std::nullopt, "+5", 8, "5"},
      {std::nullopt, nullptr, 8, "8"},
      {std::nullopt, nullptr, 0, "1"},
      {std::nullopt, "0", 8, "ISSUES_TEST_THREADS is `0`, should be a positive integer"},
      {std::nullopt, "", 8, "ISSUES_TEST_THREADS is ``, should be a positive integer"},
      {std::nullopt, "-3", 8, "ISSUES_TEST_THREADS is `-3`, should be a positive integer"},
      {std::nullopt, "four", 8, "ISSUES_TEST_THREADS is `four`, should be a positive integer"},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.variable == nullptr ? "(unset)" : row.variable);
    EXPECT_EQ(row.count, thread_count_or_error(row.option, row.variable, row.processors));
  }
}

TEST(Environment, AnyValueButZeroTurnsCaptureOff) {
  EXPECT_TRUE(capture_allowed_by(nullptr));
  EXPECT_TRUE(capture_allowed_by("0"));
  // The value is matched as text, not as a number: `00` turns capture off although it equals zero.
  EXPECT_FALSE(capture_allowed_by("1"));
  EXPECT_FALSE(capture_allowed_by(""));
  EXPECT_FALSE(capture_allowed_by("00"));
  EXPECT_FALSE(capture_allowed_by("no"));
}

}  // namespace
}  // namespace harness
