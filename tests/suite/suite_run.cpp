#include "tests/suite/suite_run.h"

#include "support/workspace.h"
#include "tests/support/scoped_environment.h"

namespace suite::test {

support::ToolOutput run_suite_against(const nlohmann::json& script,
                                      const std::vector<std::string>& arguments) {
  const auto workspace = support::make_workspace();
  support::write_file(workspace, "script.json", script.dump(2));
  using support::test::ScopedEnvironment;
  const ScopedEnvironment tool("QUILLMARK_TOOL_PATH", FAKE_QUILLMARK_PATH);
  const ScopedEnvironment script_path("FAKE_QUILLMARK_SCRIPT",
                                      (workspace / "script.json").string());
  const ScopedEnvironment capture("ISSUES_TEST_NOCAPTURE", std::nullopt);
  return support::run_program(SUITE_PATH, arguments, workspace);
}

}  // namespace suite::test
