#include "suite/registry.h"

namespace suite {

std::span<const harness::Case> registry() { return {}; }

}  // namespace suite
