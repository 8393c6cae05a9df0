// The demo's console output, byte for byte, against tests/golden/. One case at a
// time keeps the order fixed; durations are masked.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/harness/demo_output.h"

namespace harness_test {
namespace {

std::string read_golden(const std::string& name) {
  std::ifstream file(std::string(GOLDEN_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(file) << "cannot read golden file " << name;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

struct Row {
  const char* golden;
  std::vector<std::string> args;
};

const Row kRows[] = {
    {"demo_pretty.txt", {"--test-threads=1", "--skip", "slow"}},
    {"demo_terse.txt", {"--test-threads=1", "-q", "--skip", "slow"}},
    {"demo_show_output.txt", {"--test-threads=1", "--show-output", "print", "check"}},
    {"demo_slow.txt", {"--test-threads=1", "--exact", "check_passes", "slow_case_passes"}},
    {"demo_list.txt", {"--list"}},
    {"demo_help.txt", {"--help"}},
};

TEST(Golden, DemoOutputMatchesGoldenFile) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.golden);
    const ChildResult result = run_demo({.args = row.args});
    const std::string shown = replace_all(mask_duration(result.out), HARNESS_DEMO_PATH, "PROGRAM");
    EXPECT_EQ(read_golden(row.golden), shown);
  }
}

}  // namespace
}  // namespace harness_test
