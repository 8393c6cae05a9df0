#include "harness/run_one_case.h"

#include <cxxabi.h>

#include <chrono>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "harness/capture.h"
#include "harness/check.h"
#include "harness/console.h"
#include "harness/failure_notes.h"
#include "harness/text_form.h"

namespace harness {

namespace {

// The readable name of the type of the exception being handled, for exceptions that
// carry no text of their own.
std::string current_exception_type() {
  const std::type_info* type = abi::__cxa_current_exception_type();
  if (type == nullptr) {
    return "unknown";
  }
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> readable(
      abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
  return status == 0 && readable ? readable.get() : type->name();
}

// Called inside a catch block: rethrows the exception being handled to word it.
// Sets the failure text and report of `result`.
void describe_failure(CaseResult& result) {
  std::string heading;
  try {
    throw;
  } catch (const Failure& failure) {
    heading = fmt::format("thread '{}' failed at {}:{}:{}:", result.name, failure.where.file_name(),
                          failure.where.line(), failure.where.column());
    result.failure_text = failure.message;
  } catch (const std::exception& error) {
    heading = fmt::format("thread '{}' failed:", result.name);
    result.failure_text = error.what();
  } catch (...) {
    heading = fmt::format("thread '{}' failed:", result.name);
    result.failure_text =
        fmt::format("an exception of type `{}` escaped the case", current_exception_type());
  }
  result.failure_text += failure_notes();
  result.failure_report = fmt::format("{}\n{}\n", heading, result.failure_text);
}

}  // namespace

CaseResult run_one_case(const Case& entry, bool capture) {
  CaseResult result{.name = entry.name};
  // What an earlier case on this thread noted is not this one's.
  forget_failure_notes();
  {
    const std::unique_ptr<CaptureScope> scope =
        capture ? std::make_unique<CaptureScope>(result.output) : nullptr;
    // The time is the body's alone: wording a failure is not part of it.
    const auto started = std::chrono::steady_clock::now();
    try {
      entry.run();
    } catch (...) {
      result.duration = std::chrono::steady_clock::now() - started;
      result.outcome = Outcome::kFailed;
      describe_failure(result);
    }
    if (result.outcome == Outcome::kOk) {
      result.duration = std::chrono::steady_clock::now() - started;
    }
  }
  if (capture) {
    result.output += result.failure_report;
  } else {
    write_stderr(terminal_form(result.failure_report));
  }
  return result;
}

}  // namespace harness
