#include "tests/suite/suite_run.h"

#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "support/shell_command.h"
#include "support/tool_output_limit.h"
#include "support/tool_time_limit.h"
#include "support/workspace.h"
#include "tests/support/scoped_environment.h"

namespace suite::test {

namespace {

// Runs the suite through `launch`, which takes the suite's own arguments and the
// workspace and returns the run, in the environment run_suite_against() promises.
template <class Launch>
support::ToolOutput run_prepared(const nlohmann::json& script, Launch launch) {
  const auto workspace = support::make_workspace();
  support::write_file(workspace, "script.json", script.dump(2));
  using support::test::ScopedEnvironment;
  const ScopedEnvironment tool("QUILLMARK_TOOL_PATH", FAKE_QUILLMARK_PATH);
  const ScopedEnvironment script_path("FAKE_QUILLMARK_SCRIPT",
                                      (workspace / "script.json").string());
  const ScopedEnvironment capture("ISSUES_TEST_NOCAPTURE", std::nullopt);
  const ScopedEnvironment no_time_limit(std::string(support::kToolTimeoutVariable), std::nullopt);
  const ScopedEnvironment no_output_limit(std::string(support::kToolOutputLimitVariable),
                                          std::nullopt);
  return launch(workspace);
}

}  // namespace

support::ToolOutput run_suite_against(const nlohmann::json& script,
                                      const std::vector<std::string>& arguments,
                                      const SuiteEnvironment& settings) {
  return run_prepared(script, [&](const std::filesystem::path& workspace) {
    if (settings.empty()) {
      return support::run_program(SUITE_PATH, arguments, workspace);
    }
    // Given to the suite alone through env(1): set here, they would bound this run of
    // the suite as well.
    std::vector<std::string> env_arguments;
    for (const auto& [variable, value] : settings) {
      env_arguments.push_back(variable + "=" + value);
    }
    env_arguments.push_back(SUITE_PATH);
    env_arguments.insert(env_arguments.end(), arguments.begin(), arguments.end());
    return support::run_program("/usr/bin/env", env_arguments, workspace);
  });
}

support::ToolOutput run_suite_in_terminal(const nlohmann::json& script,
                                          const std::vector<std::string>& arguments) {
  return run_prepared(script, [&](const std::filesystem::path& workspace) {
    // script(1) runs the command on a terminal of its own, in the foreground, as a
    // developer at a terminal runs the suite; -e passes its exit status on.
    const std::string command = support::shell_command(workspace, SUITE_PATH, arguments);
    const std::vector<std::string> script_arguments = {"-qec", command, "/dev/null"};
    return support::run_program("/usr/bin/script", script_arguments, workspace);
  });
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
