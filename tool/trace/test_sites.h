#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "tool/lex/code_outline.h"
#include "tool/results/test_results.h"
#include "tool/scan/scan.h"
#include "tool/trace/trace.h"

namespace tool {

// A tagged file of the project, read again to find where test cases are defined in it.
struct SourceFile {
  // Project-relative with '/'.
  std::string path;
  CodeOutline outline;
};

// A line where a test case is defined.
struct TestSite {
  std::size_t line = 0;
  // By position in the run's test cases.
  std::size_t test = 0;

  friend auto operator<=>(const TestSite&, const TestSite&) = default;
};

// A line where a class or fixture that results name is defined: "class TestOps:",
// "class CalcTest : public testing::Test {".
struct ClassSite {
  std::size_t line = 0;
  std::string name;
};

// Where the test cases of a run are defined in the source files.
struct TestSites {
  // By position in the source files; sorted by line, then test, without repeats.
  std::vector<std::vector<TestSite>> tests;
  std::vector<std::vector<ClassSite>> classes;
  // Test cases whose reported file could be two or more of the project's.
  std::vector<AmbiguousTest> ambiguous;
  // For each test case, the source file its report names, or files.size() when it names
  // none of them.
  std::vector<std::size_t> file_of;
};

// Places each test case. One whose report gives its file and line is defined there; one
// with a file but no line, at each line of that file where its name stands; one without a
// file, at each such line of any source file. A name stands in code, never in a comment:
// GoogleTest's "Suite.Name" as "TEST(Suite, Name)" and its kin; else the name, as a whole
// word or a quoted string ("TEST_CASE(\"adds\")", "def test_adds", "NAME adds"); else a
// Catch2 section's "Case/Section" as the case, and the section within the case's block.
// The report's path may be absolute or relative to another directory: it is matched to the
// scan's files by the longest common run of trailing names, and a tie places the test case
// nowhere and is noted.
TestSites place_tests(const std::vector<TestCase>& tests, const std::vector<SourceFile>& files,
                      const ScanResult& scan, const std::filesystem::path& project_root);

}  // namespace tool
