#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/process.h"

namespace suite::test {

// Settings of the suite's environment, by variable: ISSUES_TOOL_TIMEOUT, say.
using SuiteEnvironment = std::map<std::string, std::string>;

// Runs the suite with `arguments` against the scripted fake tool answering from
// `script` (in the fake's own format), with output capture on, without a time or
// output limit of its runs but those `settings` give.
support::ToolOutput run_suite_against(const nlohmann::json& script,
                                      const std::vector<std::string>& arguments = {},
                                      const SuiteEnvironment& settings = {});

// The same without limits, with the suite on a terminal of its own that it runs in
// the foreground of; what it prints comes back on standard output, with CR LF line
// ends.
support::ToolOutput run_suite_in_terminal(const nlohmann::json& script,
                                          const std::vector<std::string>& arguments);

// A case of the suite and the line of its definition, as its experimental listing
// gives them.
struct ListedCase {
  std::string name;
  std::string source_path;
  int line = 0;
};

// Every case of the suite, in name order.
std::vector<ListedCase> listed_cases();

}  // namespace suite::test
