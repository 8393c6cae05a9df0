#pragma once

#include <string>
#include <string_view>

namespace tool {

// The manifest's words for an error of the TOML parser: what is wrong and what to write
// instead ("unterminated string: ..."), from toml++'s description and the character the
// error points at ('\0' past the end). A description of no known kind is kept as it is.
std::string toml_error_message(std::string_view description, char at);

}  // namespace tool
