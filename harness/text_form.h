#pragma once

#include <string>
#include <string_view>

namespace harness {

// `bytes` read as UTF-8, with every maximal invalid subpart replaced by one U+FFFD.
// Valid input comes back unchanged. Failure texts and captured output go through it
// before a report format that must hold valid UTF-8.
std::string text_form(std::string_view bytes);

// `bytes` as the console report shows them: the text form, with every control
// character but newline and tab written as an escape ("\r", "\x1b", "\x7f", and
// "\u{9b}" for the C1 controls), so that what a tool printed cannot move the cursor,
// recolour or retitle the terminal of whoever reads the report.
std::string terminal_form(std::string_view bytes);

}  // namespace harness
