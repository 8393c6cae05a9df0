/*
 * Starts the suite as a child process, either against the scripted fake tool or only to list its
 * cases. For a scripted run the script goes into a fresh workspace, environment variables point
 * the suite at the fake and at that script, and the child's exit code and output go back to the
 * caller. Listing needs no script and turns the JSON lines the child prints into records.
 */
#include "tests/suite/suite_run.h"

#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "support/tool_time_limit.h"
#include "support/workspace.h"
#include "tests/support/scoped_environment.h"

namespace suite::test {

support::ToolOutput run_suite_against(const nlohmann::json& script,
                                      const std::vector<std::string>& arguments,
                                      const std::optional<std::string>& tool_timeout) {
  const auto workspace = support::make_workspace();
  support::write_file(workspace, "script.json", script.dump(2));
  using support::test::ScopedEnvironment;
  const ScopedEnvironment tool("QUILLMARK_TOOL_PATH", FAKE_QUILLMARK_PATH);
  const ScopedEnvironment script_path("FAKE_QUILLMARK_SCRIPT",
                                      (workspace / "script.json").string());
  const ScopedEnvironment capture("ISSUES_TEST_NOCAPTURE", std::nullopt);
  const std::string limit_variable(support::kToolTimeoutVariable);
  // Cleared even when no `tool_timeout` is given, as a limit inherited from the caller's
  // environment would otherwise reach the suite.
  const ScopedEnvironment no_limit(limit_variable, std::nullopt);
  if (!tool_timeout) {
    return support::run_program(SUITE_PATH, arguments, workspace);
  }
  // Given to the suite alone through env(1): set here, it would bound this run of
  // the suite as well.
  std::vector<std::string> env_arguments = {limit_variable + "=" + *tool_timeout, SUITE_PATH};
  env_arguments.insert(env_arguments.end(), arguments.begin(), arguments.end());
  return support::run_program("/usr/bin/env", env_arguments, workspace);
}

std::vector<ListedCase> listed_cases() {
  const std::vector<std::string> args = {"-Zunstable-options", "--list", "--format", "json"};
  const support::ToolOutput listed =
      support::run_program(SUITE_PATH, args, std::filesystem::current_path());
  // Throwing keeps a failed listing from being taken for a suite without cases.
  if (listed.exit_code != 0) {
    throw std::runtime_error("the suite cannot list its cases: " + listed.stderr);
  }
  std::vector<ListedCase> cases;
  std::istringstream lines(listed.stdout);
  for (std::string line; std::getline(lines, line);) {
    const nlohmann::json event = nlohmann::json::parse(line);
    // Lines with another event are parsed as well, but add no case.
    if (event["event"] == "discovered") {
      cases.push_back({event["name"], event["source_path"], event["start_line"]});
    }
  }
  return cases;
}

}  // namespace suite::test
