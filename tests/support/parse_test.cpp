/*
 * Feeds parse_stdout_json hand-built texts and checks both the value it returns and the failure it
 * raises. The two builders at the top make inputs that nest exactly to the limit of 128 levels or
 * one past it. Rejected texts go through failure_of, which hands back the message and the place of
 * the call. Such a message gives a line and column, both counted from 1, then the reason, then the
 * output itself, cut when it is long.
 */
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/json.h"
#include "tests/support/failure_of.h"

namespace support {
namespace {

using test::failure_of;

// The innermost array is empty: a depth of 3 gives [[[]]]. A negative depth is not allowed, since
// the cast would turn it into a huge count.
std::string nested_arrays(int depth) {
  return std::string(static_cast<std::size_t>(depth), '[') +
         std::string(static_cast<std::size_t>(depth), ']');
}

// Each level adds five characters before the next brace, so brace n stands at column 5(n - 1) + 1.
// For the 129th that is 641, the column the rejection table expects.
std::string nested_objects(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) {
    text += "{\"a\":";
  }
  text += "0";
  return text + std::string(static_cast<std::size_t>(depth), '}');
}

TEST(ParseStdoutJson, AcceptsExactlyOneValueWithWhitespaceAround) {
  struct Row {
    std::string name;
    std::string text;
    Json value;
  };

  // Comparing Json values does not tell number kinds apart: the parsed 1 is unsigned and still
  // equals the signed 1 in Json::array({1}). NumbersKeepTheirKind checks the kinds through type().
  const Row rows[] = {
      {"empty object and newline", "{}\n", Json::object()},
      {"all four whitespace kinds", " \t\r\n[1] \r\n\t", Json::array({1})},
      {"bare number", "4", Json(4u)},
      {"bare string", "\"x\"", Json("x")},
      {"null", "null", Json()},
      {"brackets inside a string", "[\"[[[[{{{{\"]", Json::array({"[[[[{{{{"})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(parse_stdout_json(row.text), row.value);
  }
}

TEST(ParseStdoutJson, AcceptsNestingOf128Levels) {
  EXPECT_TRUE(parse_stdout_json(nested_arrays(128)).is_array());
  EXPECT_TRUE(parse_stdout_json(nested_objects(128)).is_object());
  // Arrays and objects count towards the same limit: 1 array + 1 object + 126 arrays = 128.
  EXPECT_TRUE(parse_stdout_json("[{\"a\":" + nested_arrays(126) + "}]").is_array());
}

TEST(ParseStdoutJson, RejectsAnythingButOneValueWithLineAndColumn) {
  struct Row {
    std::string name;
    std::string text;
    std::string position;
  };

  // The text before the nested arrays is 8 characters long and opens one level, so their 128th
  // bracket is level 129, at column 8 + 128 = 136. Counting the four brackets inside the string
  // would move the failure to an earlier column.
  const std::string deep_after_string = "[\"[[[[\"," + nested_arrays(128);
  // Input that ends too soon is reported one past its last character. The accented letters take
  // two bytes but one column each, which puts x at column 8 and not 10. The NUL row passes its
  // length, because a string built from the bare literal would stop at the NUL.
  const Row rows[] = {
      {"empty", "", "line 1, column 1"},
      {"whitespace only", " \n ", "line 2, column 2"},
      {"two objects", "{}{}", "line 1, column 3"},
      {"two objects on two lines", "{}\n{}\n", "line 2, column 1"},
      {"trailing word", "{} x", "line 1, column 4"},
      {"bad literal on line 2", "{\n  \"a\": x\n}", "line 2, column 8"},
      {"columns count characters", "[\"\xC3\xA9\xC3\xA9\", x]", "line 1, column 8"},
      {"129 arrays", nested_arrays(129), "line 1, column 129"},
      {"129 objects", nested_objects(129), "line 1, column 641"},
      {"10000 arrays", nested_arrays(10000), "line 1, column 129"},
      {"129 levels after a string of brackets", deep_after_string, "line 1, column 136"},
      {"number past a double's range", "[\"1e400\", 1,\n -1E+999]", "line 2, column 2"},
      {"NUL after the value", std::string("{} \0{}", 6), "line 1, column 4"},
      {"byte-order mark before the value", "\xEF\xBB\xBF{}", "line 1, column 1"},
      {"byte-order mark after whitespace", " \xEF\xBB\xBF{}", "line 1, column 2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto failure = failure_of([&] { parse_stdout_json(row.text); });
    ASSERT_TRUE(failure);
    // Searching backwards from position 0 can match only at the start, so this is a prefix check;
    // the reason that follows is left open.
    EXPECT_EQ(failure->message.rfind(fmt::format("parse stdout as JSON: {}: ", row.position), 0),
              0u)
        << failure->message;
  }
}

TEST(ParseStdoutJson, FailureGivesTheReadersDescriptionAndTheOutput) {
  // The failure carries the line of the parse_stdout_json call, so that call must stay on the very
  // next line.
  const unsigned line = __LINE__ + 1;
  const auto failure = failure_of([] { parse_stdout_json("{} x"); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message,
            "parse stdout as JSON: line 1, column 4: syntax error while parsing value - "
            "invalid literal; last read: '{} x'; expected end of input\n"
            "stdout={} x");
  EXPECT_EQ(failure->where.line(), line);

  const auto too_deep = failure_of([] { parse_stdout_json(nested_arrays(129)); });
  ASSERT_TRUE(too_deep);
  EXPECT_EQ(too_deep->message,
            "parse stdout as JSON: line 1, column 129: arrays and objects nest deeper than "
            "128 levels\nstdout=" +
                nested_arrays(129));

  const auto overflow = failure_of([] { parse_stdout_json("[1, 1e400]"); });
  ASSERT_TRUE(overflow);
  EXPECT_EQ(overflow->message,
            "parse stdout as JSON: line 1, column 5: number overflow parsing '1e400'\n"
            "stdout=[1, 1e400]");

  const auto nul = failure_of([] { parse_stdout_json(std::string("[1]\0", 4)); });
  ASSERT_TRUE(nul);
  EXPECT_EQ(nul->message,
            "parse stdout as JSON: line 1, column 4: unexpected NUL byte; expected end of "
            "input\nstdout=[1]" +
                std::string(1, '\0'));
}

TEST(ParseStdoutJson, ByteOrderMarkIsNamed) {
  const auto failure = failure_of([] { parse_stdout_json("\xEF\xBB\xBF{}\n"); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message,
            "parse stdout as JSON: line 1, column 1: byte-order mark (U+FEFF) before the value; "
            "only whitespace may come before it\nstdout=\xEF\xBB\xBF{}\n");
}

TEST(ParseStdoutJson, LongOutputIsShownCut) {
  // The text is 3 + 5000 = 5003 bytes. The first 4096 are shown, which are the 3 and 4093 x's, and
  // 907 remain.
  const std::string text = "{} " + std::string(5000, 'x');
  const auto failure = failure_of([&] { parse_stdout_json(text); });
  ASSERT_TRUE(failure);
  EXPECT_NE(failure->message.find("\nstdout={} " + std::string(4093, 'x') + "... (907 more bytes)"),
            std::string::npos)
      << failure->message;
}

TEST(ParseStdoutJson, NumbersKeepTheirKind) {
  struct Row {
    std::string_view text;
    Json::value_t kind;
  };

  // Integers stay exact up to 2^64 - 1 and down to -2^63; one past the upper end becomes a float.
  // A fraction or an exponent makes a float even when the value is whole.
  const Row rows[] = {
      {"4", Json::value_t::number_unsigned},
      {"0", Json::value_t::number_unsigned},
      {"18446744073709551615", Json::value_t::number_unsigned},
      {"-4", Json::value_t::number_integer},
      {"-9223372036854775808", Json::value_t::number_integer},
      {"4.0", Json::value_t::number_float},
      {"4e0", Json::value_t::number_float},
      {"18446744073709551616", Json::value_t::number_float},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(parse_stdout_json(row.text).type(), row.kind);
  }
}

}  // namespace
}  // namespace support
