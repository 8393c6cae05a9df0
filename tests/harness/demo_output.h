#pragma once

#include <string>
#include <vector>

#include "tests/harness/child_process.h"

namespace harness_test {

// Runs the demo program (synthetic cases, a slow threshold of one second).
ChildResult run_demo(const ChildRun& run);

// `text` with every "finished in 1.23s" read as "finished in N.NNs".
std::string mask_duration(const std::string& text);

// The lines of `text`, each without its '\n'.
std::vector<std::string> lines_of(const std::string& text);

}  // namespace harness_test
