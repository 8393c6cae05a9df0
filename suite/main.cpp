#include <string>

#include <fmt/core.h>

#include "harness/runner.h"
#include "suite/registry.h"
#include "support/tool_path.h"

int main(int argc, char** argv) {
  const std::string help_notes = fmt::format(
      "Each test runs quillmark, here {}.\n"
      "QUILLMARK_TOOL_PATH, when set and not empty, names another build of it to run;\n"
      "the default is set when the suite is built (CMake cache variable of the same name).",
      support::tool_path());
  const harness::RunnerSettings settings{.help_notes = help_notes};
  harness::run_main(suite::registry(), argc, argv, settings);
  return 0;
}
