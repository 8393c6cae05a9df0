/*
 * Turns a false condition into a thrown Failure; a condition that holds returns without building
 * the message.
 */
#include "harness/check.h"

#include <utility>

namespace harness {

void fail(std::string message, SourceLocation where) {
  throw Failure{std::move(message), where};
}

void check(bool holds, std::string_view condition, SourceLocation where) {
  if (!holds) {
    fail("assertion failed: " + std::string(condition), where);
  }
}

}  // namespace harness
