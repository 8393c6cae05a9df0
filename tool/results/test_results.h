#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tool {

// How a test case ended, as its runner reported it.
enum class TestOutcome { kPassed, kFailed, kSkipped };

// "passed", "failed" or "skipped".
std::string_view test_outcome_name(TestOutcome outcome);

// One <testcase> of a JUnit XML report.
struct TestCase {
  std::string name;
  // The runner's grouping: a GoogleTest suite, a pytest module, a Catch2 binary; may be empty.
  std::string classname;
  // The source file as the runner wrote it (absolute, or relative to a directory of its
  // own); empty when the report does not say.
  std::string file;
  // The 1-based line of the test case's definition in `file`; 0 when not known.
  std::size_t line = 0;
  TestOutcome outcome = TestOutcome::kPassed;
  // The first failure's or skip's message; empty for a test that passed.
  std::string message;

  // "Suite.Name", or the name alone when there is no classname or it is the name (CTest
  // writes "Suite.Name" as both).
  std::string display_name() const;
};

// Parses one JUnit XML report. Reads the
// flavours real runners write: a <testsuites> root or a bare <testsuite>, suites nested in
// suites, `file` and `line` where given, GoogleTest's `status`/`result` and CTest's
// `status`. Entities are never expanded beyond XML's five and character references, and a
// DTD is never read: a declared entity stays as the text "&name;". Throws InvalidArgument
// naming `path` and the line of the fault when the text is not XML or not a JUnit report.
// Takes the text, to let it go as soon as the parser holds its own copy.
std::vector<TestCase> parse_results(std::string text, std::string_view path);

}  // namespace tool
