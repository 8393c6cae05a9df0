/*
 * Compares a text with a golden file byte for byte, or writes the text to that file when
 * UPDATE_GOLDEN is exactly "1". Writing returns before the comparison, so such a run checks
 * nothing. Both ways use binary mode, which keeps line ends as they are.
 */
#include "tests/tool/golden_files.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace tool_test {

namespace {

std::string golden_path(std::string_view directory, std::string_view name) {
  return std::string(directory) + "/" + std::string(name);
}

bool updating_golden() {
  const char* update = std::getenv("UPDATE_GOLDEN");
  return update != nullptr && std::string_view(update) == "1";
}

}  // namespace

void expect_golden(std::string_view directory, std::string_view name, const std::string& actual) {
  if (updating_golden()) {
    std::ofstream(golden_path(directory, name), std::ios::binary) << actual;
    return;
  }
  std::ifstream file(golden_path(directory, name), std::ios::binary);
  // A missing file ends this function only; the calling test goes on, marked as failed.
  ASSERT_TRUE(file) << "cannot read golden file " << name << " (UPDATE_GOLDEN=1 writes it)";
  std::ostringstream expected;
  expected << file.rdbuf();
  EXPECT_EQ(expected.str(), actual);
}

}  // namespace tool_test
