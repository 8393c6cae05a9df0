/*
 * Checks how the names that different test runners report are reduced to one GoogleTest key and a
 * class name, how GoogleTest definitions are recognised in a line of source, and how Catch2 names
 * are split into sections. The first two tests loop over tables, where SCOPED_TRACE tells which
 * row failed; the last calls the functions directly.
 */
#include "tool/trace/test_names.h"

#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tool {
namespace {

TEST(TestNames, ReadsGoogleTestNamesAsEachRunnerWritesThem) {
  struct Row {
    std::string_view classname;
    std::string_view name;
    std::string_view key;
    std::string_view class_name;
  };

  // Instantiation prefixes and parameter or type indexes are left out of the key, so "Small/Par"
  // with "Even/0" and "Small/Par.Even/2" both give "Par.Even".
  constexpr Row kRows[] = {
      // GoogleTest's own XML.
      {"Calc", "Adds", "Calc.Adds", "Calc"},
      {"Small/Par", "Even/0", "Par.Even", "Par"},
      {"Typed/1", "Zero", "Typed.Zero", "Typed"},
      // CTest over gtest_discover_tests.
      {"Calc.Adds", "Calc.Adds", "Calc.Adds", "Calc"},
      {"Small/Par.Even/2", "Small/Par.Even/2", "Par.Even", "Par"},
      {"", "Small/Par.Even/1.5", "Par.Even", "Par"},
      {"Typed/0.Zero", "Typed/0.Zero", "Typed.Zero", "Typed"},
      {"Typed.Zero<long>", "Typed.Zero<long>", "Typed.Zero", "Typed"},
      {"In/TypedP/1.Zero", "In/TypedP/1.Zero", "TypedP.Zero", "TypedP"},
      // Not GoogleTest: pytest, Catch2, doctest, CTest's own tests.
      {"tests.test_ops.TestOps", "test_x[1-2]", "", "TestOps"},
      {"stack_tests.global", "a stack/push", "", "global"},
      {"/ci/tests/calc_test.cpp", "adds", "", ""},
      {"greet_says_hello", "greet_says_hello", "", "greet_says_hello"},
      {"", "version 1.2 parses", "", ""},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(testing::Message() << row.classname << " " << row.name);
    TestCase test;
    test.classname = row.classname;
    test.name = row.name;
    const auto name = googletest_name(test);
    // A name that is not GoogleTest's compares as "", so those rows expect an empty key though
    // their class name may still be set, as "TestOps" is.
    EXPECT_EQ(row.key, name ? name->key() : "");
    EXPECT_EQ(row.class_name, class_name(test));
  }
}

TEST(TestNames, FindsGoogleTestDefinitionsInCode) {
  struct Row {
    std::string_view line;
    // Nothing where the line defines no test: a longer macro name such as MY_TEST, a single
    // argument, or an instantiation.
    std::optional<std::string> key;
  };

  const Row kRows[] = {
      {"TEST(Calc, Adds) {", "Calc.Adds"},
      {"TEST_F( RectTest , Area )", "RectTest.Area"},
      {"TYPED_TEST_P(Typed, Zero) {", "Typed.Zero"},
      {"  GTEST_TEST(Calc, Adds)", "Calc.Adds"},
      {"MY_TEST(Calc, Adds)", std::nullopt},
      {"TEST_CASE(\"adds\")", std::nullopt},
      {"TESTS(Calc, Adds)", std::nullopt},
      {"TEST(Calc)", std::nullopt},
      {"INSTANTIATE_TEST_SUITE_P(Small, Par, Values(1));", std::nullopt},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(row.key, googletest_definition(row.line));
  }
}

TEST(TestNames, SplitsCatch2SectionPaths) {
  EXPECT_EQ((std::vector<std::string_view>{"a stack", "push", "twice"}),
            section_path("a stack/push/twice"));
  // With no "/", or nothing before the first one, the path is empty rather than a single piece.
  EXPECT_TRUE(section_path("a stack").empty());
  EXPECT_TRUE(section_path("/push").empty());
  // A bracketed parameter at the end is cut off, but not when it is the whole name.
  EXPECT_EQ("test_x", source_name("test_x[1-2]"));
  EXPECT_EQ("[weird]", source_name("[weird]"));
}

}  // namespace
}  // namespace tool
