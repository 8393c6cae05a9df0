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

}  // namespace suite::test
