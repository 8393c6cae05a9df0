/*
 * Runs the tool and checks its exit code before parsing standard output, so a failed run is
 * reported with its output and not as broken JSON.
 */
#include "scenarios/clean_report.h"

#include "support/checks.h"
#include "support/process.h"

namespace scenarios {

support::Json run_for_clean_report(const std::filesystem::path& workspace,
                                   std::initializer_list<std::string_view> arguments,
                                   harness::SourceLocation where) {
  const support::ToolOutput output = support::run_tool(workspace, arguments, where);
  support::check_exit_code_with_output(output, 0, "", where);
  return support::parse_stdout_json(output.stdout, where);
}

}  // namespace scenarios
