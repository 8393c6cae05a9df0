// The demo's console output, byte for byte, against tests/golden/. One case at a
// time keeps the order fixed (two only where one case outlasts the other by
// seconds); durations are masked.

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/harness/demo_output.h"

namespace harness_test {
namespace {

// Binary mode keeps line endings untranslated, as the comparison is byte for byte. If the file
// cannot be opened, the failed expectation does not stop the test: the function returns an empty
// string and the caller still compares it.
std::string read_golden(const std::string& name) {
  std::ifstream file(std::string(GOLDEN_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(file) << "cannot read golden file " << name;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Each search resumes behind the inserted text, so `to` may contain `from`: replacing `a` by `aa`
// turns `aba` into `aabaa` and ends. `from` must not be empty, because an empty string is found at
// every position.
std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Times and the start of a run vary: "exec_time" values, " <0.005s>" spans and the
// JUnit time and timestamp attributes are masked.
std::string mask_times(const std::string& text) {
  // The patterns are static, so they are compiled once, on the first call. kSpan wants exactly
  // three decimals, while kExecTime takes any run of digits and points. The leading space in kTime
  // and kTimestamp ties the match to the start of an attribute name.
  static const std::regex kExecTime("\"exec_time\": [0-9.]+");
  static const std::regex kSpan("<[0-9]+\\.[0-9]{3}s>");
  static const std::regex kTime(" time=\"[0-9.]+\"");
  static const std::regex kTimestamp(" timestamp=\"[0-9T:-]+\"");
  std::string masked = std::regex_replace(text, kExecTime, "\"exec_time\": T");
  masked = std::regex_replace(masked, kSpan, "<T.TTTs>");
  masked = std::regex_replace(masked, kTime, " time=\"T\"");
  return std::regex_replace(masked, kTimestamp, " timestamp=\"TS\"");
}

using Env = std::vector<std::pair<std::string, std::string>>;

struct Row {
  const char* golden;
  std::vector<std::string> args;
  // The empty default lets a row without environment settings leave this out.
  Env env = {};
};

// Every pass and fail with a time limit of 0 ms: each passing case runs past it.
const Env kNoTime = {{"ISSUES_TEST_TIME_INTEGRATION", "0,0"}};

// The rows that set no thread count are those for listing, help and a lone `--bench`, which run no
// case and so need no fixed order.
const Row kRows[] = {
    {"demo_pretty.txt", {"--test-threads=1", "--skip", "slow"}},
    {"demo_terse.txt", {"--test-threads=1", "-q", "--skip", "slow"}},
    {"demo_show_output.txt", {"--test-threads=1", "--show-output", "print", "check"}},
    {"demo_slow.txt", {"--test-threads=1", "--exact", "check_passes", "slow_case_passes"}},
    {"demo_list.txt", {"--list"}},
    {"demo_help.txt", {"--help"}},
    // The experimental mode.
    {"demo_json.txt", {"-Zunstable-options", "--format=json", "--test-threads=1", "--skip=slow"}},
    {"demo_json_threads.txt",
     {"-Zunstable-options", "--format=json", "--test-threads=2", "--exact", "check_fails",
      "slow_case_passes"}},
    {"demo_json_no_capture.txt",
     {"-Zunstable-options", "--format=json", "--test-threads=1", "--no-capture", "print"}},
    {"demo_json_show_output.txt",
     {"-Zunstable-options", "--format=json", "--test-threads=1", "--show-output", "print",
      "check"}},
    {"demo_json_ensure_time.txt",
     {"-Zunstable-options", "--format=json", "--test-threads=1", "--ensure-time", "check"},
     kNoTime},
    {"demo_junit_pass.txt",
     {"-Zunstable-options", "--format=junit", "--test-threads=1", "--exact", "check_passes",
      "print_then_pass"}},
    {"demo_junit_fail.txt",
     {"-Zunstable-options", "--format=junit", "--test-threads=1", "--skip=slow"}},
    {"demo_junit_ensure_time.txt",
     {"-Zunstable-options", "--format=junit", "--test-threads=1", "--ensure-time", "print"},
     kNoTime},
    {"demo_junit_bench.txt", {"-Zunstable-options", "--format=junit", "--bench", "check"}},
    {"demo_report_time.txt",
     {"-Zunstable-options", "--report-time", "--test-threads=1", "--skip=slow"}},
    {"demo_report_time_terse.txt",
     {"-Zunstable-options", "--report-time", "-q", "--test-threads=1", "--skip=slow"}},
    {"demo_ensure_time.txt",
     {"-Zunstable-options", "--ensure-time", "--test-threads=1", "--exact", "check_fails",
      "print_then_pass"},
     kNoTime},
    {"demo_fail_fast.txt",
     {"-Zunstable-options", "--fail-fast", "--test-threads=1", "--skip=slow"}},
    {"demo_fail_fast_threads.txt",
     {"-Zunstable-options", "--fail-fast", "--test-threads=2", "--exact", "check_fails",
      "slow_case_passes", "throw_int"}},
    {"demo_list_json.txt", {"-Zunstable-options", "--list", "--format=json"}},
};

TEST(Golden, DemoOutputMatchesGoldenFile) {
  // A mismatch does not end the loop, so one run shows each golden file that differs.
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.golden);
    const ChildResult result = run_demo({.args = row.args, .env = row.env});
    // Only the demo's output is masked, not the golden text, so a golden file must itself hold the
    // placeholders, such as `<T.TTTs>` and PROGRAM. The path is replaced because it depends on
    // where the demo was built.
    const std::string shown =
        replace_all(mask_times(mask_duration(result.out)), HARNESS_DEMO_PATH, "PROGRAM");
    EXPECT_EQ(read_golden(row.golden), shown);
  }
}

}  // namespace
}  // namespace harness_test
