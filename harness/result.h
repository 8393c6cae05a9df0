#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace harness {

enum class Outcome { kOk, kFailed, kIgnored };

// How one case ended.
struct CaseResult {
  std::string_view name = {};
  Outcome outcome = Outcome::kOk;
  // What the case printed while capture was on, followed by its failure report when
  // it failed; empty when capture was off.
  std::string output = {};
  // The failure report: a line naming the thread and the position, then the failure
  // text; kept whether or not capture was on. Empty when the case did not fail.
  std::string failure_report = {};
  // The failure text alone: a check's message or an exception's text.
  std::string failure_text = {};
  // How long the case's body ran.
  std::chrono::nanoseconds duration{};
  // The case passed but ran for the critical time or longer under --ensure-time; its
  // outcome is then kFailed.
  bool time_limit_exceeded = false;

  // What the case printed while capture was on, without the failure report.
  std::string_view printed() const {
    const std::string_view all = output;
    return all.ends_with(failure_report) ? all.substr(0, all.size() - failure_report.size()) : all;
  }
};

}  // namespace harness
