/*
 * Checks the shuffle at two levels: shuffle_cases on a list in memory, and the demo program run as
 * a child process. start_order reads the order from JSON events, while printed_run reads the seed
 * and the case lines from the console report. Both put their own arguments first, keep the
 * environment given in `base`, and skip names with `slow`, which leaves six cases. The tests
 * compare orders between runs with the same or other seeds, so no exact order is written down.
 */
#include "harness/shuffle.h"

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/harness/demo_output.h"

namespace harness {
namespace {

void nothing() {}

// Has to stay in ascending order, because sorted results are compared with it directly.
const std::vector<Case> kSorted = {
    {"alpha", nothing}, {"bravo", nothing},   {"charlie", nothing}, {"delta", nothing},
    {"echo", nothing},  {"foxtrot", nothing}, {"golf", nothing},    {"hotel", nothing},
};

std::vector<std::string_view> names_after_shuffle(std::uint64_t seed) {
  // shuffle_cases reorders its argument, so each call starts from a fresh copy.
  std::vector<Case> cases = kSorted;
  shuffle_cases(cases, seed);
  std::vector<std::string_view> names;
  for (const Case& entry : cases) {
    names.push_back(entry.name);
  }
  return names;
}

TEST(Shuffle, SeedGivesOneOrderOfTheSameCases) {
  // 0 and 18446744073709551615 are the ends of the 64-bit range.
  for (const std::uint64_t seed : {0ull, 1ull, 42ull, 18446744073709551615ull}) {
    SCOPED_TRACE(seed);
    const std::vector<std::string_view> order = names_after_shuffle(seed);
    EXPECT_EQ(order, names_after_shuffle(seed));
    std::vector<std::string_view> sorted = order;
    std::ranges::sort(sorted);
    // Equal after sorting means that no case was lost or doubled.
    EXPECT_TRUE(std::ranges::equal(sorted, kSorted, {}, {}, &Case::name));
  }
}

TEST(Shuffle, DifferentSeedsGiveDifferentOrders) {
  EXPECT_NE(names_after_shuffle(1), names_after_shuffle(2));
  EXPECT_NE(names_after_shuffle(0), names_after_shuffle(18446744073709551615ull));
}

// The order in which the demo's cases were handed to a worker, from the JSON events.
std::vector<std::string> start_order(const std::vector<std::string>& args,
                                     const harness_test::ChildRun& base = {}) {
  harness_test::ChildRun run = base;
  run.args = {"-Zunstable-options", "--format=json", "--skip=slow"};
  run.args.insert(run.args.end(), args.begin(), args.end());
  const harness_test::ChildResult result = harness_test::run_demo(run);
  std::vector<std::string> order;
  for (const std::string& line : harness_test::lines_of(result.out)) {
    const nlohmann::json event = nlohmann::json::parse(line);
    // Start events are used because they follow the order of handing out, while finishes may swap
    // with two threads.
    if (event["type"] == "test" && event["event"] == "started") {
      order.push_back(event["name"]);
    }
  }
  return order;
}

TEST(Shuffle, SameSeedSameStartOrderWithOneOrTwoThreads) {
  const std::vector<std::string> serial = start_order({"--shuffle-seed=7", "--test-threads=1"});
  // Guards against comparing empty lists, which would agree for any seed.
  EXPECT_EQ(6u, serial.size());
  EXPECT_EQ(serial, start_order({"--shuffle-seed=7", "--test-threads=2"}));
  EXPECT_NE(serial, start_order({"--shuffle-seed=8", "--test-threads=1"}));
  EXPECT_FALSE(std::ranges::is_sorted(serial));
}

TEST(Shuffle, OptionBeatsVariable) {
  const harness_test::ChildRun with_variable{.env = {{"ISSUES_TEST_SHUFFLE_SEED", "8"}}};
  const std::vector<std::string> by_option = start_order({"--shuffle-seed=7"});
  EXPECT_EQ(by_option, start_order({"--shuffle-seed=7"}, with_variable));
  // The variable alone is enough to shuffle, and with a bare `--shuffle` it still supplies the
  // seed.
  EXPECT_EQ(start_order({"--shuffle-seed=8"}), start_order({}, with_variable));
  EXPECT_EQ(start_order({"--shuffle-seed=8"}), start_order({"--shuffle"}, with_variable));
}

// The seed of a run shuffled by the clock, as the report's first line prints it, and
// the case lines in their order.
struct PrintedRun {
  std::string seed;
  std::vector<std::string> case_lines;
};

PrintedRun printed_run(const std::vector<std::string>& args,
                       const harness_test::ChildRun& base = {}) {
  harness_test::ChildRun run = base;
  run.args = {"-Zunstable-options", "--test-threads=1", "--skip=slow"};
  run.args.insert(run.args.end(), args.begin(), args.end());
  PrintedRun printed;
  for (const std::string& line : harness_test::lines_of(harness_test::run_demo(run).out)) {
    constexpr std::string_view kRunning = "running 6 tests (shuffle seed: ";
    if (line.starts_with(kRunning) && line.ends_with(")")) {
      // Cuts what stands between the prefix and the closing bracket: with seed 42 the line has 34
      // characters and the prefix 31, so 34 - 31 - 1 = 2 characters are kept.
      printed.seed = line.substr(kRunning.size(), line.size() - kRunning.size() - 1);
    } else if (line.starts_with("test ") && !line.starts_with("test result")) {
      printed.case_lines.push_back(line);
    }
  }
  return printed;
}

TEST(Shuffle, PrintedSeedReplaysTheOrder) {
  const PrintedRun by_option = printed_run({"--shuffle"});
  const PrintedRun by_variable = printed_run({}, {.env = {{"ISSUES_TEST_SHUFFLE", "yes"}}});
  for (const PrintedRun& shuffled : {by_option, by_variable}) {
    ASSERT_FALSE(shuffled.seed.empty());
    SCOPED_TRACE(shuffled.seed);
    EXPECT_EQ(6u, shuffled.case_lines.size());
    // Passed as an argument of its own here, where the other tests join it with `=`.
    const PrintedRun replayed = printed_run({"--shuffle-seed", shuffled.seed});
    EXPECT_EQ(shuffled.seed, replayed.seed);
    EXPECT_EQ(shuffled.case_lines, replayed.case_lines);
  }
}

TEST(Shuffle, NeitherListingNorJunitShowsTheSeed) {
  const harness_test::ChildResult listed =
      harness_test::run_demo({.args = {"-Zunstable-options", "--shuffle-seed=7", "--list"}});
  // The same listing without a seed must be identical, in order as well as in text.
  EXPECT_EQ(harness_test::run_demo({.args = {"--list"}}).out, listed.out);
  const harness_test::ChildResult junit = harness_test::run_demo(
      {.args = {"-Zunstable-options", "--shuffle-seed=7", "--format=junit", "--skip=slow"}});
  EXPECT_EQ(std::string::npos, junit.out.find("seed"));
}

}  // namespace
}  // namespace harness
