// The experimental listing's positions lead to each case's name in its source, as an
// IDE that jumps there would find it.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/process.h"

namespace suite::test {
namespace {

std::string line_of(const std::filesystem::path& file, int number) {
  std::ifstream in(file);
  std::string line;
  for (int i = 0; i < number && std::getline(in, line); ++i) {
  }
  return line;
}

TEST(CasePositions, ListingPointsAtEachCaseName) {
  const std::vector<std::string> args = {"-Zunstable-options", "--list", "--format", "json"};
  const support::ToolOutput listed =
      support::run_program(SUITE_PATH, args, std::filesystem::current_path());
  ASSERT_EQ(0, listed.exit_code);
  std::istringstream lines(listed.stdout);
  std::size_t cases = 0;
  for (std::string line; std::getline(lines, line);) {
    const nlohmann::json event = nlohmann::json::parse(line);
    if (event["event"] != "discovered") {
      continue;
    }
    ++cases;
    const std::string name = event["name"];
    SCOPED_TRACE(name);
    const std::string path = event["source_path"];
    EXPECT_TRUE(path.starts_with("scenarios/") && path.ends_with(".cpp")) << path;
    EXPECT_EQ(event["start_line"], event["end_line"]);
    const int start = event["start_col"];
    const int end = event["end_col"];
    const std::string source =
        line_of(std::filesystem::path(SOURCE_DIR) / path, event["start_line"]);
    ASSERT_GE(start, 1);
    EXPECT_EQ(name, source.substr(static_cast<std::size_t>(start - 1),
                                  static_cast<std::size_t>(end - start)));
    // The name is the defined function's, not some mention of it.
    EXPECT_EQ(std::string("HARNESS_CASE(") + name + ")", source.substr(0, name.size() + 14));
  }
  EXPECT_EQ(13u, cases);
}

}  // namespace
}  // namespace suite::test
