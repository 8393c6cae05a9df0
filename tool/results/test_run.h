#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tool/results/test_results.h"

namespace tool {

// The test cases of every results file of a run, one entry per test case.
struct TestRun {
  // How many results files were read.
  std::size_t files = 0;
  // In the order first met. A test case reported by two files (the same classname and name)
  // is one entry: failed wins over passed, passed over skipped, and the first file and line
  // given are kept. Nameless test cases are never merged.
  std::vector<TestCase> tests;
  // The test cases that passed in one file and failed in another, by display name.
  std::vector<std::string> conflicts;
};

// Merges the test cases of one file into `run`.
void add_to_run(TestRun& run, std::vector<TestCase> tests);

}  // namespace tool
