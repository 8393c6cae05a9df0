// The manual's worked example of three levels is the project in tests/tool/cli/worked_example,
// and what the manual shows of each command is what the tool prints for it: neither can
// drift from the other.
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tool/scratch.h"
#include "tests/tool/spawn.h"

namespace {

constexpr std::string_view kHeading = "## Tracing across levels: a worked example";

std::string read_text(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file) << "cannot read " << path;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The manual's section of the example, up to the next section.
std::string example_section() {
  const std::string manual = read_text(TOOL_MANUAL_PATH);
  const std::size_t begin = manual.find(kHeading);
  EXPECT_NE(std::string::npos, begin) << "the manual has no section " << kHeading;
  if (begin == std::string::npos) {
    return "";
  }
  const std::size_t end = manual.find("\n## ", begin + kHeading.size());
  return manual.substr(begin, end == std::string::npos ? end : end + 1 - begin);
}

// A file the manual shows: the line "<!-- example: PATH -->", then a fenced block of its
// text.
struct ShownFile {
  std::string path;
  std::string text;
};

std::vector<ShownFile> shown_files(const std::string& section) {
  constexpr std::string_view kMark = "<!-- example: ";
  std::vector<ShownFile> files;
  for (std::size_t at = section.find(kMark); at != std::string::npos;
       at = section.find(kMark, at + 1)) {
    const std::size_t path_end = section.find(" -->\n", at);
    const std::size_t fence = section.find('\n', path_end + 5);
    const std::size_t close = section.find("\n```\n", fence);
    if (path_end == std::string::npos || fence == std::string::npos ||
        close == std::string::npos || !section.substr(path_end + 5).starts_with("```")) {
      ADD_FAILURE() << "an example mark without a fenced block after it, at " << at;
      break;
    }
    files.push_back({section.substr(at + kMark.size(), path_end - at - kMark.size()),
                     section.substr(fence + 1, close + 1 - (fence + 1))});
  }
  return files;
}

TEST(WorkedExample, TheManualShowsEachFileOfTheExampleAsItIs) {
  const std::filesystem::path root = WORKED_EXAMPLE_DIR;
  std::set<std::string> shown;
  for (const ShownFile& file : shown_files(example_section())) {
    SCOPED_TRACE(file.path);
    EXPECT_EQ(read_text(root / file.path), file.text);
    shown.insert(file.path);
  }
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      EXPECT_EQ(1U, shown.count(entry.path().lexically_relative(root).generic_string()))
          << "the manual does not show " << entry.path().lexically_relative(root);
    }
  }
}

TEST(WorkedExample, TheManualShowsWhatEachCommandPrints) {
  struct Row {
    std::vector<std::string> arguments;
    int exit_code;
  };
  // The system requirement is covered on its own, so a check or trace of it alone passes; in
  // depth the failed test below it fails it.
  const Row kRows[] = {{{"check", "--type", "SYS"}, 0},
                       {{"check", "--type", "SYS", "--depth"}, 1},
                       {{"trace", "SYS-001"}, 0}};
  const tool_test::ScratchDir scratch;
  const std::filesystem::path project = scratch.path() / "brakes";
  std::filesystem::copy(WORKED_EXAMPLE_DIR, project, std::filesystem::copy_options::recursive);
  const std::string section = example_section();
  std::size_t commands = 0;
  for (std::size_t at = section.find("\n$ quillmark "); at != std::string::npos;
       at = section.find("\n$ quillmark ", at + 1)) {
    ++commands;
  }
  EXPECT_EQ(std::size(kRows), commands) << "each command the manual shows has a row here";
  for (const Row& row : kRows) {
    std::string command = "$ quillmark";
    for (const std::string& argument : row.arguments) {
      command += " " + argument;
    }
    SCOPED_TRACE(command);
    const auto output = tool_test::run_child(QUILLMARK_PATH, row.arguments, project);
    EXPECT_EQ(row.exit_code, output.exit_code) << output.err;
    const std::string shown = "```console\n" + command + "\n" + output.out + "```\n";
    EXPECT_NE(std::string::npos, section.find(shown)) << "the manual should show\n" << shown;
  }
}

}  // namespace
