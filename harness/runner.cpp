#include "harness/runner.h"

// Placeholder until the runner lands.
namespace harness {

void run_main(std::span<const Case>, int, const char* const*) {}

}  // namespace harness
