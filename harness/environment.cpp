/*
 * Settles runner settings from environment values: thread_count and capture_allowed_by judge a
 * value passed to them, and only environment_value reads the environment.
 */
#include "harness/environment.h"

#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "harness/fatal_error.h"
#include "harness/number.h"

namespace harness {

std::size_t thread_count(std::optional<std::size_t> option, const char* variable,
                         unsigned logical_processors) {
  // The option wins before the variable is parsed, so a malformed variable raises no error then.
  if (option) {
    return *option;
  }
  if (variable != nullptr) {
    const ParsedNumber parsed = parse_number(variable);
    if (!parsed.value || *parsed.value == 0) {
      throw FatalError{
          fmt::format("{} is `{}`, should be a positive integer", kThreadsVariable, variable)};
    }
    return *parsed.value;
  }
  return logical_processors == 0 ? 1 : logical_processors;
}

bool capture_allowed_by(const char* variable) {
  return variable == nullptr || std::string_view(variable) == "0";
}

const char* environment_value(std::string_view name) {
  // The copy supplies the terminating zero that getenv needs and a string_view may lack.
  return std::getenv(std::string(name).c_str());
}

}  // namespace harness
