#pragma once

#include "harness/case.h"
#include "harness/result.h"

namespace harness {

// Runs one case on the calling thread and says how it ended. It fails when it throws:
// a Failure from a check gives "thread '{name}' failed at {file}:{line}:{column}:\n
// {message}\n", any other exception "thread '{name}' failed:\n{what}\n". With
// `capture` the case's output and that text go into the result; without, the text
// goes to standard error at once. Never throws what the case threw.
CaseResult execute(const Case& entry, bool capture);

}  // namespace harness
