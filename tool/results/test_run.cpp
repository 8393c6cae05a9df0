/*
 * Folds the test cases of one results file after another into a single run. A map from identity to
 * position, rebuilt on each call from what the run already holds, decides whether an incoming case
 * is appended or merged into an earlier one. Because the map also takes in the new cases as they
 * are added, repeats within one file merge too.
 */
#include "tool/results/test_run.h"

#include <string_view>
#include <unordered_map>

namespace tool {

namespace {

int severity(TestOutcome outcome) {
  switch (outcome) {
    case TestOutcome::kSkipped:
      return 0;
    case TestOutcome::kPassed:
      return 1;
    case TestOutcome::kFailed:
      return 2;
  }
  return 0;
}

std::string identity(const TestCase& test) {
  // The separator keeps classname "a" with name "bc" apart from "ab" with "c".
  std::string key = test.classname;
  key += '\x1f';
  key += test.name;
  return key;
}

void merge_into(TestCase& kept, TestCase&& other, std::vector<std::string>& conflicts) {
  const bool disagree =
      (kept.outcome == TestOutcome::kPassed && other.outcome == TestOutcome::kFailed) ||
      (kept.outcome == TestOutcome::kFailed && other.outcome == TestOutcome::kPassed);
  if (disagree) {
    conflicts.push_back(kept.display_name());
  }
  // Strictly greater: on a tie the first outcome and its message stay.
  if (severity(other.outcome) > severity(kept.outcome)) {
    kept.outcome = other.outcome;
    kept.message = std::move(other.message);
  }
  // File and line move as a pair, so a line never ends up beside another report's file.
  if (kept.file.empty() && !other.file.empty()) {
    kept.file = std::move(other.file);
    kept.line = other.line;
  }
}

}  // namespace

void add_to_run(TestRun& run, std::vector<TestCase> tests) {
  std::unordered_map<std::string, std::size_t> positions;
  positions.reserve(run.tests.size() + tests.size());
  // Grown once: a list of millions grown by doubling holds the old and the new at once.
  run.tests.reserve(run.tests.size() + tests.size());
  for (std::size_t i = 0; i < run.tests.size(); ++i) {
    if (!run.tests[i].name.empty()) {
      positions.emplace(identity(run.tests[i]), i);
    }
  }
  for (TestCase& test : tests) {
    if (test.name.empty()) {
      run.tests.push_back(std::move(test));
      continue;
    }
    // The size before the push is the index the new case will get.
    const auto [found, added] = positions.emplace(identity(test), run.tests.size());
    if (added) {
      run.tests.push_back(std::move(test));
    } else {
      merge_into(run.tests[found->second], std::move(test), run.conflicts);
    }
  }
  ++run.files;
}

}  // namespace tool
