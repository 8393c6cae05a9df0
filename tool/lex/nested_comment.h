#pragma once

#include <cstddef>
#include <string_view>

#include "tool/lex/lexing.h"

namespace tool::lex {

// Reads a block comment whose marks nest, as Julia's "#= =#", Nim's "#[ ]#" and TLA+'s
// "(* *)" do; `body` is the position right after the first `open`. A depth counter, not
// recursion, tracks the nesting; an unclosed comment runs to the end of the text.
Literal read_nested_comment(std::string_view text, std::size_t body, std::string_view open,
                            std::string_view close);

}  // namespace tool::lex
