#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tool/manifest/extensions.h"
#include "tool/results/test_results.h"
#include "tool/scan/project_files.h"
#include "tool/scan/scan.h"
#include "tool/trace/trace.h"

namespace tool {

// The test cases a unit or int tag belongs to.
struct TagOwners {
  // By position in the run's test cases; empty when the tag lies in no test case, or in two.
  std::vector<std::size_t> tests;
  // When the rules give the tag to two test cases: all of them, ascending. The tag then
  // belongs to none: a guess could count a failed test as passed.
  std::vector<std::size_t> rivals;
};

// Which test case each unit and int tag of a scan belongs to. The test cases are placed in
// the tagged files as place_tests does; then a tag belongs
//   - to the test case whose block holds it, the innermost one (a Catch2 section inside its
//     test case), or whose trailing comments it is in (Python, indented as the body);
//   - to the test case whose definition its comment stands directly before, with only blank
//     lines, comments, decorators or attributes between them, as a doc comment does;
//   - after a definition that opens no block ("add_test(NAME x ...)"), to that test case, up
//     to the next definition;
//   - in a class or fixture that results name, before its first test case and in none, to
//     every test case of that class (matched by the classname).
// A tag in a block or after a block-less definition that also stands directly before another
// test case's definition, not nested in it, has rivals.
class TestLinks {
 public:
  // Reads the files of `scan` that hold tags of a stage `stages` judges by results again,
  // from `project`, each as `extensions` says; one that cannot be read again holds no
  // definition.
  TestLinks(const std::vector<TestCase>& tests, const ScanResult& scan,
            const ExtensionMap& extensions, const StageTable& stages, const ProjectFiles& project);

  // The owners of the tags at `line` of `path`, a line of unit or int tags of the scan;
  // none for any other.
  const TagOwners& owners_at(std::string_view path, std::size_t line) const;

  const std::vector<AmbiguousTest>& ambiguous() const { return ambiguous_; }

 private:
  // By project-relative path, then line.
  std::unordered_map<std::string, std::unordered_map<std::size_t, TagOwners>> owners_;
  std::vector<AmbiguousTest> ambiguous_;
};

}  // namespace tool
