#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tool/results/test_results.h"
#include "tool/scan/project_files.h"
#include "tool/scan/scan.h"
#include "tool/trace/trace.h"

namespace tool {

// Where the test cases of a run are defined in the project's tagged files, so that a tag can
// be given to the test case whose definition is the nearest one above it.
//
// A test case whose report gives its file is placed there: at its line, or, without one, at
// each line of that file where its name stands. The report's path may be absolute or relative
// to another directory; it is matched to the project's files by the longest common run of
// trailing names, and a tie leaves the test case unplaced and noted in ambiguous(). A test
// case without a file is placed at every line of every tagged file where its name stands as
// a whole word or a quoted string ("TEST_CASE(\"adds\")", "def test_adds", "NAME adds").
class TestLinks {
 public:
  // Reads the tagged files of `scan` again, from `project`, where names must be found.
  TestLinks(const std::vector<TestCase>& tests, const ScanResult& scan,
            const ProjectFiles& project);

  // The test cases defined at the nearest line at or above `line` in `path`; empty when no
  // test case is defined above it.
  std::vector<std::size_t> tests_at(std::string_view path, std::size_t line) const;

  const std::vector<AmbiguousTest>& ambiguous() const { return ambiguous_; }

 private:
  struct Definition {
    std::size_t line;
    std::size_t test;

    friend bool operator<(const Definition& a, const Definition& b) {
      return a.line != b.line ? a.line < b.line : a.test < b.test;
    }
  };

  // Where a test case's name is to be looked for.
  struct NameSearch {
    enum class Where { kNowhere, kEveryFile, kOneFile } where = Where::kNowhere;
    std::string path;
  };

  // By project-relative path; sorted by line, then test.
  std::unordered_map<std::string, std::vector<Definition>> definitions_;
  std::vector<AmbiguousTest> ambiguous_;

  void place_by_name(const std::vector<TestCase>& tests, const ScanResult& scan,
                     const ProjectFiles& project, const std::vector<NameSearch>& searches);
};

}  // namespace tool
