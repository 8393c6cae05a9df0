/*
 * Checks which texts parse_json_text takes and, for refused ones, the exact message with its line
 * and column. Refusals arrive as JsonTextError, whose too_deep() must separate the nesting limit
 * from ordinary syntax errors. Generated nesting tests both sides of the 128-level limit.
 */
#include "tool/base/json_text.h"

#include <string>

#include <gtest/gtest.h>

namespace tool {
namespace {

// An empty `close` leaves every level open, which gives the unclosed input.
std::string nested(std::size_t depth, std::string_view open, std::string_view inner,
                   std::string_view close) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) {
    text += open;
  }
  text += inner;
  for (std::size_t i = 0; i < depth; ++i) {
    text += close;
  }
  return text;
}

TEST(JsonText, NestingDeeperThanTheLimitIsRefusedAtItsPlace) {
  struct Row {
    std::string_view name;
    std::string text;
    std::string message;
  };

  const std::string too_deep = "arrays and objects nest deeper than 128 levels";
  // The column is that of the first bracket past the limit. Each object opening takes 5
  // characters, so the 129th brace is at 128 * 5 + 1 = 641. On the later line the outer object is
  // already one level, so the 128th array bracket is refused, after 6 leading characters: column
  // 134. Brackets inside the string add no depth.
  const Row rows[] = {
      {"arrays 100,000 deep", nested(100000, "[", "", "]"), "line 1, column 129: " + too_deep},
      {"objects 100,000 deep", nested(100000, "{\"a\":", "1", "}"),
       "line 1, column 641: " + too_deep},
      {"one level too deep", nested(129, "[", "", "]"), "line 1, column 129: " + too_deep},
      {"on a later line, after brackets in strings",
       "{\"x\": \"[[{\\\"\",\n \"y\": " + nested(200, "[", "", "]") + "}",
       "line 2, column 134: " + too_deep},
      {"an unclosed array too deep", nested(100000, "[", "", ""),
       "line 1, column 129: " + too_deep},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      parse_json_text(row.text);
      // Without this, a text that parses would pass the row unnoticed.
      ADD_FAILURE() << "taken";
    } catch (const JsonTextError& error) {
      EXPECT_EQ(row.message, error.what());
      EXPECT_TRUE(error.too_deep());
    }
  }
}

TEST(JsonText, TheLimitItselfAndDeepLookingStringsAreTaken) {
  const std::string deepest = nested(128, "[", "", "]");
  // The text has no whitespace, so a compact dump must match it exactly.
  EXPECT_EQ(deepest, parse_json_text(deepest).dump());
  EXPECT_EQ("[[[[", parse_json_text("\"" + std::string(4, '[') + "\"").get<std::string>());
  EXPECT_EQ(2U, parse_json_text(" {\"a\": [1, {\"b\": null}]}\n").at("a").size());
}

TEST(JsonText, TextThatIsNoJsonIsRefusedWithTheParsersReason) {
  struct Row {
    std::string text;
    std::string message;
  };

  // An overflowing number is reported at its last character, column 6 in `[1e400]`. The explicit
  // length of 6 keeps the NUL and one character after it; a plain C string would end at the NUL.
  const Row rows[] = {
      {"{\"a\":\n tru}",
       "line 2, column 5: syntax error while parsing value - invalid literal; last read: "
       "'\"a\":<U+000A> tru}'"},
      {"[1] [2]",
       "line 1, column 5: syntax error while parsing value - unexpected '['; expected end of "
       "input"},
      {"",
       "line 1, column 1: syntax error while parsing value - unexpected end of input; "
       "expected '[', '{', or a literal"},
      {"[1e400]", "line 1, column 6: number overflow parsing '1e400'"},
      {std::string("{}\n \0{}", 6), "line 2, column 2: unexpected NUL byte after the value"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    try {
      parse_json_text(row.text);
      ADD_FAILURE() << "taken";
    } catch (const JsonTextError& error) {
      EXPECT_EQ(row.message, error.what());
      EXPECT_FALSE(error.too_deep());
    }
  }
}

}  // namespace
}  // namespace tool
