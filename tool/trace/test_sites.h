#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "tool/lex/code_outline.h"
#include "tool/manifest/extensions.h"
#include "tool/results/test_results.h"
#include "tool/scan/project_files.h"
#include "tool/scan/scan.h"
#include "tool/trace/trace.h"

namespace tool {

// The files of a scan that hold tags of a stage judged by results (unit, int or a declared
// one), to be read again where test cases are defined in them.
class SourceFiles {
 public:
  // Reads from `project`, which outlives it.
  SourceFiles(const ScanResult& scan, const ExtensionMap& extensions, const StageTable& stages,
              const ProjectFiles& project);

  std::size_t size() const { return files_.size(); }

  // Project-relative with '/'.
  const std::string& path(std::size_t file) const { return files_[file].path; }

  // The file read again, as its language says; null when it cannot be: the scan read it a
  // moment ago, and a file that cannot be read again holds no definition. Read and outlined
  // once, on the first call; kept as long as this object.
  const CodeOutline* outline(std::size_t file) const;

 private:
  struct File {
    std::string path;
    Language language;
  };

  std::vector<File> files_;
  // By file: whether it was read yet, and its outline when it could be.
  mutable std::vector<bool> read_;
  mutable std::vector<std::optional<CodeOutline>> outlines_;
  const ProjectFiles* project_;
};

// A line where a test case is defined.
struct TestSite {
  std::size_t line = 0;
  // By position in the run's test cases.
  std::size_t test = 0;

  friend auto operator<=>(const TestSite&, const TestSite&) = default;
};

// A class or fixture that results name, "class TestOps:", "class CalcTest : public
// testing::Test {", with the block it opens.
struct ClassSite {
  std::string name;
  Block block;
  // The test cases of that class in the results that may be defined in its file, ascending.
  std::vector<std::size_t> tests;
};

// Where the test cases of a run are defined in the source files.
struct TestSites {
  // By position in the source files; sorted by line, then test, without repeats.
  std::vector<std::vector<TestSite>> tests;
  // Test cases whose reported file could be two or more of the project's.
  std::vector<AmbiguousTest> ambiguous;
  // The class each test case belongs to (class_name), and the test cases of each, ascending.
  std::vector<std::string> class_of;
  std::unordered_map<std::string, std::vector<std::size_t>> class_tests;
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
// Reads each file at most once, and none when every test case's report gives its file and
// line.
TestSites place_tests(const std::vector<TestCase>& tests, const SourceFiles& files,
                      const ScanResult& scan, const std::filesystem::path& project_root);

// The classes that results name defined in `file`, where their names stand after "class"
// or "struct" and open a block; each with its test cases that may be defined in the file.
std::vector<ClassSite> find_classes(const CodeOutline& outline, std::size_t file,
                                    const TestSites& sites);

}  // namespace tool
