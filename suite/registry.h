#pragma once

#include <span>

#include "harness/case.h"

namespace suite {

// Every case of the suite, in ascending byte order of the names.
std::span<const harness::Case> registry();

}  // namespace suite
