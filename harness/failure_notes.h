#pragma once

#include <string>
#include <string_view>

namespace harness {

// Facts about the running case that every failure of it ends with, whichever check
// failed and wherever: the directory it works in, the command it ran last. They belong
// to the calling thread, on which a case runs from its start to its end; the harness
// forgets them when a case starts and appends them to its failure text.

// Notes `value` under `label`, in place of what was noted under that label before.
void note_for_failures(std::string_view label, std::string value);

// The facts noted on this thread, one line "{label}: {value}" each with the labels
// aligned on their colons, each line preceded by a newline; empty when none was noted.
std::string failure_notes();

// Forgets the facts noted on this thread.
void forget_failure_notes();

}  // namespace harness
