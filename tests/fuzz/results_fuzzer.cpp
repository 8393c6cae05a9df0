// Any bytes as a JUnit XML report, read by parse_results. Each ends in one of two ways:
// - its test cases, each message on one line and at most 300 bytes and the "..." of a cut;
//   from UTF-8 text without references, a message is UTF-8 still, however it was cut; merged
//   into a run, they are as many entries or fewer, and every conflict names one of them;
// - one InvalidArgument, "results.xml:LINE: cannot read the test results: ...", its line in
//   the text.
// Anything else thrown, a crash or a sanitizer's report ends the run.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "tests/fuzz/utf8.h"
#include "tests/fuzz/violated.h"
#include "tool/manifest/errors.h"
#include "tool/results/test_results.h"
#include "tool/results/test_run.h"

namespace {

constexpr std::string_view kPath = "results.xml";

void check_tests(std::string_view text, const std::vector<tool::TestCase>& tests) {
  const bool plain_utf8 = fuzz::utf8::is_valid(text) && text.find('&') == std::string_view::npos;
  for (const tool::TestCase& test : tests) {
    fuzz::require(test.message.find_first_of("\r\n\t") == std::string::npos,
                  "a message is one line");
    fuzz::require(test.message.size() <= 303, "a message is cut at 300 bytes");
    if (plain_utf8 && !fuzz::utf8::is_valid(test.message)) {
      fuzz::violated(fmt::format("a message of UTF-8 text is no UTF-8: {:?}", test.message));
    }
  }
  tool::TestRun run;
  tool::add_to_run(run, tests);
  fuzz::require(run.tests.size() <= tests.size(), "merging adds no test case");
  for (const std::string& conflict : run.conflicts) {
    fuzz::require(std::ranges::any_of(
                      run.tests, [&](const auto& test) { return test.display_name() == conflict; }),
                  "a conflict names a test case of the run");
  }
}

void check_error(std::string_view text, const tool::InvalidArgument& error) {
  const std::string_view message = error.what();
  unsigned long line = 0;
  int used = 0;
  const std::string format = fmt::format("{}:%lu: cannot read the test results: %n", kPath);
  const bool read = std::sscanf(error.what(), format.c_str(), &line, &used) == 1 && used > 0;
  fuzz::require(read, "the error reads file:line: cannot read the test results: ...");
  const auto lines = static_cast<std::size_t>(std::ranges::count(text, '\n')) + 1;
  if (line < 1 || line > lines) {
    fuzz::violated(fmt::format("the error's line is not in the text: {}", message));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    check_tests(text, tool::parse_results(std::string(text), kPath));
  } catch (const tool::InvalidArgument& error) {
    check_error(text, error);
  }
  return 0;
}
