#include "harness/execute.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "harness/capture.h"
#include "harness/check.h"
#include "harness/console.h"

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
std::string failure_text(std::string_view name) {
  try {
    throw;
  } catch (const Failure& failure) {
    return fmt::format("thread '{}' failed at {}:{}:{}:\n{}\n", name, failure.where.file_name(),
                       failure.where.line(), failure.where.column(), failure.message);
  } catch (const std::exception& error) {
    return fmt::format("thread '{}' failed:\n{}\n", name, error.what());
  } catch (...) {
    return fmt::format("thread '{}' failed:\nan exception of type `{}` escaped the case\n", name,
                       current_exception_type());
  }
}

}  // namespace

CaseResult execute(const Case& entry, bool capture) {
  CaseResult result{.name = entry.name};
  std::string failure;
  {
    const std::unique_ptr<CaptureScope> scope =
        capture ? std::make_unique<CaptureScope>(result.output) : nullptr;
    try {
      entry.run();
    } catch (...) {
      result.outcome = Outcome::kFailed;
      failure = failure_text(entry.name);
    }
  }
  if (capture) {
    result.output += failure;
  } else {
    write_stderr(failure);
  }
  return result;
}

}  // namespace harness
