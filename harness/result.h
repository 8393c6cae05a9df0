#pragma once

#include <string>
#include <string_view>

namespace harness {

enum class Outcome { kOk, kFailed, kIgnored };

// How one case ended.
struct CaseResult {
  std::string_view name = {};
  Outcome outcome = Outcome::kOk;
  // What the case printed while capture was on, followed by its failure text when it
  // failed; empty when capture was off.
  std::string output = {};
};

}  // namespace harness
