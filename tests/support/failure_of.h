#pragma once

#include <optional>
#include <utility>

#include "harness/check.h"

namespace support::test {

// Runs `action` and returns the Failure it raised, or nothing when it passed.
template <class Action>
std::optional<harness::Failure> failure_of(Action&& action) {
  try {
    std::forward<Action>(action)();
  } catch (const harness::Failure& failure) {
    return failure;
  }
  return std::nullopt;
}

}  // namespace support::test
