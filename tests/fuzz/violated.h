#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <fmt/format.h>

namespace fuzz {

// Ends the run when a property does not hold: the abort makes libFuzzer keep the input
// as a crash. `what` names the property and, where it helps, the values involved.
[[noreturn]] inline void violated(std::string_view what) {
  fmt::print(stderr, "property violated: {}\n", what);
  std::fflush(stderr);
  std::abort();
}

// The common case: a condition and the words for it.
inline void require(bool holds, std::string_view what) {
  if (!holds) {
    violated(what);
  }
}

}  // namespace fuzz
