#pragma once

#include <string_view>

namespace harness {

// One entry of a registry: a named case that passes by returning and fails by
// throwing (a harness::Failure from a check, or any other exception).
struct Case {
  std::string_view name;
  void (*run)();
};

}  // namespace harness
