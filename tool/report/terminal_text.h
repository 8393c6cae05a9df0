#pragma once

#include <string>
#include <string_view>

namespace tool {

// Text from the project (a path, an id, a title, a tag, a test's message) as the text report
// prints it: invalid UTF-8 as U+FFFD, and every control character written as an escape
// ("\n", "\t", "\r", "\x1b", "\x7f", and "\u{9b}" for the C1 controls), so that what a
// checkout holds can neither drive the terminal the report is read in (move the cursor,
// recolour, retitle, clear it) nor start a line that looks like a finding of its own.
std::string terminal_text(std::string_view raw);

}  // namespace tool
