#pragma once

#include <cstddef>
#include <string_view>

#include "harness/source_location.h"

namespace harness {

// Where a case's function is defined: the source file as the compiler names it, and
// the 1-based line and column of the first character of the function's name. Line 0
// when unknown.
struct CaseSource {
  std::string_view file = {};
  unsigned line = 0;
  unsigned column = 0;
};

// One entry of a registry: a named case that passes by returning and fails by
// throwing (a harness::Failure from a check, or any other exception).
struct Case {
  std::string_view name;
  void (*run)();
  CaseSource source = {};
};

// The position of a name that stands `offset` columns after `macro`, the position the
// compiler gives a macro's expansion.
consteval CaseSource source_after(SourceLocation macro, std::size_t offset) {
  return {macro.file_name(), macro.line(), macro.column() + static_cast<unsigned>(offset)};
}

}  // namespace harness

// Defines the case function `name` together with its registry entry `name##_case`,
// which carries the position of `name` in this source (so an IDE can jump to it).
// Only a macro can: the compiler gives the position of the macro, and the name
// follows its opening parenthesis. Declare the entry `extern const harness::Case`
// in a header for the registry.
#define HARNESS_CASE(name)                                                                         \
  void name();                                                                                     \
  constexpr ::harness::Case name##_case{                                                           \
      #name, name,                                                                                 \
      ::harness::source_after(::harness::SourceLocation::current(), sizeof("HARNESS_CASE(") - 1)}; \
  void name()
