#pragma once

#include <string_view>

#include "tool/lex/language.h"

namespace fuzz {

// Lexes and scans `text` as `language` and stops the run when a property of the result
// does not hold:
// - the comment spans are ascending, disjoint, not empty and inside the text;
// - the tags are exactly the texts "[stage->id]" that lie whole inside a comment span,
//   found here by plain search, in text order and each at its line;
// - malformed tags come in line order, each on a line the text has;
// - the text shown for a malformed tag stands at its line;
// - the result does not change when every "\r\n" and lone "\r" becomes "\n": the three
//   line ends are one to the scanner.
void check_scan(tool::Language language, std::string_view text);

}  // namespace fuzz
