#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace harness {

// `text` as a JSON string literal, quotes included: `"` and `\` get a backslash;
// \n, \t, \r, \b and \f their short escapes; other bytes below 0x20 and 0x7f become
// \u00xx (lower-case hex); invalid UTF-8 becomes U+FFFD; the rest passes through.
std::string json_string(std::string_view text);

// `seconds` as the shortest decimal that reads back to the same double, without an
// exponent ("0.079447391", "2.5", "0").
std::string decimal_seconds(std::chrono::duration<double> seconds);

}  // namespace harness
