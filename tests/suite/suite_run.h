#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/process.h"

namespace suite::test {

// Runs the suite with `arguments` against the scripted fake tool answering from
// `script` (in the fake's own format), with output capture on, and with
// ISSUES_TOOL_TIMEOUT set to `tool_timeout` (unset when there is none).
support::ToolOutput run_suite_against(const nlohmann::json& script,
                                      const std::vector<std::string>& arguments = {},
                                      const std::optional<std::string>& tool_timeout = {});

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
