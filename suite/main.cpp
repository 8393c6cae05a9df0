#include "harness/runner.h"
#include "suite/registry.h"

int main(int argc, char** argv) {
  const harness::RunnerSettings settings{
      .help_notes =
          "QUILLMARK_TOOL_PATH: path of the quillmark executable to run (default: the "
          "one the build configured)"};
  harness::run_main(suite::registry(), argc, argv, settings);
  return 0;
}
