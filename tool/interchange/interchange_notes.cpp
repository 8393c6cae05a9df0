/*
 * Words the warnings and errors of the interchange readers with the place first, so both read
 * alike.
 */
#include "tool/interchange/interchange_notes.h"

#include <fmt/format.h>

namespace tool {

namespace {

std::string place(const std::string& file, std::size_t line) {
  return line == 0 ? file : fmt::format("{}:{}", file, line);
}

}  // namespace

std::string describe(const InterchangeWarning& warning) {
  if (warning.element.empty()) {
    return fmt::format("{}: {}", place(warning.file, warning.line), warning.message);
  }
  return fmt::format("{}: {:?}: {}", place(warning.file, warning.line), warning.element,
                     warning.message);
}

void fail_interchange(const std::string& file, std::size_t line, const std::string& what) {
  throw InterchangeError(fmt::format("{}: {}", place(file, line), what));
}

}  // namespace tool
