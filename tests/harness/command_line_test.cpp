/*
 * Checks parse_command_line against a small option table by comparing text. render turns either
 * the parsed result or the FatalError into one line, so that a row of kRows needs nothing but the
 * arguments and the expected line. A separate test covers value(), which render does not use.
 */
#include "harness/command_line.h"

#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "harness/fatal_error.h"

namespace harness {
namespace {

// The rules differ in shape: a flag, an option with a value, a repeatable one without a short
// name, and one without a long name, which is looked up as "Z". Their order matters to the last
// row of kRows, where both alpha and beta are repeated and alpha is reported.
constexpr OptionRule kTable[] = {
    {.long_name = "alpha", .short_name = 'a'},
    {.long_name = "beta", .short_name = 'b', .value_name = "B"},
    {.long_name = "gamma", .value_name = "G", .repeatable = true},
    {.short_name = 'Z', .value_name = "MODE"},
};

// What a command line gave, in one line: "alpha=[,] beta=[x] free=[f]".
std::string render(const std::vector<std::string>& args) {
  try {
    const ParsedCommandLine parsed = parse_command_line(kTable, args);
    std::string text;
    for (const char* name : {"alpha", "beta", "gamma", "Z"}) {
      // Options that were not given are left out. A flag has no values and shows as "alpha=[]";
      // "--beta=" holds one empty value and shows the same way.
      if (parsed.has(name)) {
        text += fmt::format("{}=[{}] ", name, fmt::join(parsed.values(name), ","));
      }
    }
    return text + fmt::format("free=[{}]", fmt::join(parsed.free(), ","));
  } catch (const FatalError& error) {
    return "error: " + error.message;
  }
}

struct Row {
  std::vector<std::string> args;
  std::string parsed;
};

// In "-abx", a is a flag, so reading goes on to b, which takes the rest as its value: alpha=[]
// beta=[x]. In "-a=1" the same step meets '=' as an option name and fails.
const Row kRows[] = {
    {{}, "free=[]"},
    {{"one", "--alpha", "two"}, "alpha=[] free=[one,two]"},
    {{"--beta", "x", "--beta=y"}, "error: Option 'beta' given more than once"},
    {{"--beta=x=y"}, "beta=[x=y] free=[]"},
    {{"--beta="}, "beta=[] free=[]"},
    // A value is the next argument, whatever it looks like.
    {{"--beta", "--alpha"}, "beta=[--alpha] free=[]"},
    {{"-b", "-a"}, "beta=[-a] free=[]"},
    {{"-bx"}, "beta=[x] free=[]"},
    {{"-ab", "x"}, "alpha=[] beta=[x] free=[]"},
    {{"-abx"}, "alpha=[] beta=[x] free=[]"},
    {{"-Zmode"}, "Z=[mode] free=[]"},
    {{"--gamma", "1", "--gamma=2", "--gamma", "3"}, "gamma=[1,2,3] free=[]"},
    {{"-", "--", "--alpha", "-x", "--"}, "free=[-,--alpha,-x,--]"},
    {{"--delta"}, "error: Unrecognized option: 'delta'"},
    {{"--delta=1"}, "error: Unrecognized option: 'delta'"},
    {{"-x"}, "error: Unrecognized option: 'x'"},
    {{"-ax"}, "error: Unrecognized option: 'x'"},
    {{"-a=1"}, "error: Unrecognized option: '='"},
    {{"--Alpha"}, "error: Unrecognized option: 'Alpha'"},
    {{"--alph"}, "error: Unrecognized option: 'alph'"},
    {{"--beta"}, "error: Argument to option 'beta' missing"},
    {{"-b"}, "error: Argument to option 'b' missing"},
    {{"-Z"}, "error: Argument to option 'Z' missing"},
    {{"--alpha=1"}, "error: Option 'alpha' does not take an argument"},
    {{"--alpha="}, "error: Option 'alpha' does not take an argument"},
    {{"-a", "--alpha"}, "error: Option 'alpha' given more than once"},
    {{"-aa"}, "error: Option 'alpha' given more than once"},
    {{"-Z", "a", "-Zb"}, "error: Option 'Z' given more than once"},
    // Errors in argument order; repeats are checked after every argument is read,
    // in table order.
    {{"--delta", "-x"}, "error: Unrecognized option: 'delta'"},
    {{"--alpha=1", "--delta"}, "error: Option 'alpha' does not take an argument"},
    {{"-a", "-a", "--delta"}, "error: Unrecognized option: 'delta'"},
    {{"-a", "-a", "--beta"}, "error: Argument to option 'beta' missing"},
    {{"-b", "1", "-b", "2", "-a", "-a"}, "error: Option 'alpha' given more than once"},
};

TEST(CommandLine, ParsesAsEstablishedParsersDo) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(fmt::format("{}", fmt::join(row.args, " ")));
    EXPECT_EQ(row.parsed, render(row.args));
  }
}

TEST(CommandLine, ValueIsTheLastGiven) {
  const std::vector<std::string> args{"--gamma", "1", "--gamma", "2"};
  const ParsedCommandLine parsed = parse_command_line(kTable, args);
  // ASSERT, because the next line dereferences the pointer.
  ASSERT_NE(nullptr, parsed.value("gamma"));
  EXPECT_EQ("2", *parsed.value("gamma"));
  EXPECT_EQ(nullptr, parsed.value("beta"));
}

}  // namespace
}  // namespace harness
