/*
 * Checks which executable tool_path picks and that run_tool starts it. Both tests steer the choice
 * through QUILLMARK_TOOL_PATH, set by a ScopedEnvironment that puts the former value back at the
 * end of its scope.
 */
#include "support/tool_path.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/process.h"
#include "support/workspace.h"
#include "tests/support/fake_tool.h"
#include "tests/support/scoped_environment.h"

namespace support {
namespace {

using test::ScopedEnvironment;

TEST(ToolPath, EnvironmentOverridesTheConfiguredPathUnlessEmpty) {
  struct Row {
    std::optional<std::string> environment;
    std::string path;
  };

  // Unset and empty both mean the configured path.
  const Row rows[] = {
      {std::nullopt, CONFIGURED_TOOL_PATH},
      {"", CONFIGURED_TOOL_PATH},
      {"/opt/other/quillmark", "/opt/other/quillmark"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.environment.value_or("(unset)"));
    // Lives for one pass of the loop, so each row starts from the original environment.
    const ScopedEnvironment variable("QUILLMARK_TOOL_PATH", row.environment);
    EXPECT_EQ(tool_path(), row.path);
  }
}

TEST(RunTool, RunsTheToolAtToolPathInTheWorkspace) {
  const ScopedEnvironment variable("QUILLMARK_TOOL_PATH", test::kFakeQuillmark);
  const auto workspace = make_workspace();
  // An exit code of 1 comes back as a result and does not fail the run.
  write_file(workspace, "fake_quillmark.json",
             R"([{"args": ["check", "--json"], "stdout": "{}\n", "exit": 1}])");
  const ToolOutput output = run_tool(workspace, {"check", "--json"});
  EXPECT_EQ(output.exit_code, 1);
  EXPECT_EQ(output.stdout, "{}\n");
  EXPECT_EQ(output.stderr, "");
}

}  // namespace
}  // namespace support
