#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "tool/lex/language.h"

namespace tool {

// How much of a file is read to find its "#!" line: a file without an extension is read this
// far to learn whether it is a script, and no further when it is not.
inline constexpr std::size_t kShebangLimit = 256;

// The language of a script by its "#!" line, the start of `text` (up to its first line end,
// looked at no further than kShebangLimit bytes): the interpreter named by its path
// ("#!/bin/sh"), through env ("#!/usr/bin/env python3", "#!/usr/bin/env -S ruby -w"), with a
// version or not ("python3.11", "perl5.36"). Nothing when the text does not start with "#!" or
// the interpreter is not one the language table has a lexer for.
std::optional<Language> shebang_language(std::string_view text);

}  // namespace tool
