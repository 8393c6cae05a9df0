#pragma once

#include "harness/case.h"
#include "harness/result.h"

namespace harness {

// Runs one case on the calling thread and says how it ended and how long its body ran.
// It fails when it throws: a Failure from a check gives "thread '{name}' failed at
// {file}:{line}:{column}:\n{message}{notes}\n", any other exception "thread '{name}'
// failed:\n{what}{notes}\n", {notes} being what the case noted for its failures
// (failure_notes.h); that report, and the failure text alone (message and notes),
// always go into the result. With `capture` the case's output and the report go into
// its output; without, the report goes to standard error at once, its control
// characters escaped as the console report shows them. Never throws what the case
// threw.
CaseResult run_one_case(const Case& entry, bool capture);

}  // namespace harness
