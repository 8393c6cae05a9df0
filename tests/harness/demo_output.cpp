/*
 * Runs the demo program through run_child and prepares its output for comparison, by masking the
 * duration and splitting the text into lines.
 */
#include "tests/harness/demo_output.h"

#include <regex>

namespace harness_test {

ChildResult run_demo(const ChildRun& run) {
  return run_child(HARNESS_DEMO_PATH, run);
}

std::string mask_duration(const std::string& text) {
  static const std::regex kDuration("finished in [0-9]+\\.[0-9][0-9]s");
  return std::regex_replace(text, kDuration, "finished in N.NNs");
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // A final '\n' adds no empty line: "a\n\n" gives "a" and "".
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace harness_test
