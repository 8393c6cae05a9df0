#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tool/lex/lexing.h"

// Pieces the script lexers (shell, Perl, Ruby, PowerShell) share: identifiers, bracketed
// literals that nest, and heredocs whose bodies follow the line that opens them.
namespace tool::lex {

// Reads a literal body that starts at `body` and ends at `close`, skipping a character
// after `escape`. When `open` differs from `close` (brackets), inner pairs nest:
// q{a {b} c} ends at the last brace. An unclosed literal runs to the end of the text.
lex::Literal read_delimited(std::string_view text, std::size_t body, char open, char close,
                            char escape = '\\');

// The end of the identifier that starts at `pos` (pos itself when there is none).
std::size_t ascii_word_end(std::string_view text, std::size_t pos);

// Whether the word [begin, end) stands alone: no identifier character touches it.
bool is_whole_word(std::string_view text, std::size_t begin, std::size_t end);

// A heredoc whose opening was read and whose body has yet to be skipped.
struct Heredoc {
  // Which characters may indent the closing line.
  enum class Indent { kNone, kTabs, kBlanks };

  std::string word;
  Indent indent = Indent::kNone;
};

// Goes past the line end at `line_end` and then past the bodies of `pending`, the heredocs
// opened on that line, in order; none is pending after. Each body ends after the line that
// holds its word alone; an unclosed body runs to the end of the text. Returns where code
// resumes.
std::size_t end_line(std::string_view text, std::size_t line_end, std::vector<Heredoc>& pending);

}  // namespace tool::lex
