#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "tool/lex/language.h"

namespace tool {

// The parts of `text` where tags count when it is read as `language`: comment bodies, docstrings,
// Markdown prose. Ascending and disjoint. Works on bytes: any input, invalid UTF-8 included, is
// accepted; an unclosed comment or string runs to the end of its line or of the file.
std::vector<Span> comment_spans(Language language, std::string_view text);

}  // namespace tool
