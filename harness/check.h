#pragma once

#include <string>
#include <string_view>

#include "harness/source_location.h"

namespace harness {

// What a failed check throws. It has no base class on purpose: a case body that
// catches std::exception cannot swallow it, so a failed check always ends its case.
// The worker that runs the case catches it and reports `message` at `where`.
struct Failure {
  std::string message;
  SourceLocation where;
};

// Ends the calling case with `message`, reported at the caller's position.
[[noreturn]] void fail(std::string message,
                       SourceLocation where = SourceLocation::current());

// A yes-or-no check: fails with "assertion failed: {condition}" when `holds` is false.
void check(bool holds, std::string_view condition,
           SourceLocation where = SourceLocation::current());

}  // namespace harness

// The one macro: only a macro can quote the condition it tests.
#define CHECK(cond) ::harness::check(static_cast<bool>(cond), #cond)
