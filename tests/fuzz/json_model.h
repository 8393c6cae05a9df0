#pragma once

#include <optional>
#include <string_view>

#include "support/json.h"

namespace fuzz {

// A second reading of JSON text, written plainly from the grammar, for the JSON target to
// check the reader against. It takes exactly one value with JSON whitespace (space, tab,
// line feed, carriage return) around it, and nothing else (a byte order mark neither),
// and at most `max_depth` nested arrays and objects. Strings must be well-formed UTF-8 without
// control characters, escapes as the grammar lists them, surrogates only in pairs. An
// object keeps the last value of a repeated key. An integer is number_unsigned without a
// sign and number_integer with one, when it fits in 64 bits; every other number is
// number_float. Nothing when the text is not such a value, or a number is beyond a
// double's range.
std::optional<support::Json> read_json_model(std::string_view text, int max_depth);

// Whether `a` and `b` are of the same kind all the way down, number kinds included (Json's
// == takes 1, 1u and 1.0 as equal).
bool same_kinds(const support::Json& a, const support::Json& b);

}  // namespace fuzz
