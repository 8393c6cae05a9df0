#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tool/results/test_results.h"

// How runners name test cases in their reports, and how those names stand in the source where
// the test cases are defined.
namespace tool {

// A GoogleTest test case as "TEST(Suite, Name)" names it.
struct GoogleTestName {
  std::string suite;
  std::string name;

  // "Suite.Name".
  std::string key() const { return suite + '.' + name; }
};

// The GoogleTest name of a test case, however its runner wrote it: its own XML (classname
// "Small/Par", name "Even/0") or CTest over gtest_discover_tests ("Calc.Adds",
// "Small/Par.Even/2", "Typed/0.Zero", "Typed.Zero<int>"); nothing when the name has no such
// form.
std::optional<GoogleTestName> googletest_name(const TestCase& test);

// The "Suite.Name" of the GoogleTest definition in a line of code: "TEST(Suite, Name)",
// "TEST_F", "TEST_P", "TYPED_TEST", "TYPED_TEST_P", "GTEST_TEST"; nothing in a line without one.
std::optional<std::string> googletest_definition(std::string_view line);

// The name as it stands where the test case is defined: pytest's parameters, "test_x[1-2]",
// left out.
std::string_view source_name(std::string_view name);

// The parts of a Catch2 name that runs one section of a test case, "Case/Section/Inner";
// empty for a name without "/".
std::vector<std::string_view> section_path(std::string_view name);

// The class or fixture whose body is shared by its test cases: GoogleTest's suite, else the
// last part of a dotted classname ("tests.test_ops.TestOps", "com.acme.StackTest"); empty
// when it is not a name a class could have, or a path (doctest's).
std::string class_name(const TestCase& test);

}  // namespace tool
