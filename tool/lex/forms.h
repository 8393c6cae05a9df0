#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "tool/lex/code_lexer.h"
#include "tool/lex/language.h"

// Languages whose comments and literals can be written down as rows: each row a mark that
// opens a comment or a literal and how it ends. One engine reads them all; a language whose
// reading depends on context (heredocs, regular expressions told from division) is a
// hand-written state machine instead.
namespace tool::lex {

// What a form reads once its mark is found.
enum class FormKind {
  // A comment to the line end.
  kLineComment,
  // A comment to `close`; with `nests`, inner marks nest.
  kBlockComment,
  // Text to `close`, with `nests` as above, where tags do not count (TLA+'s "(* *)").
  kSkippedBlock,
  // A literal read as `string` says.
  kString,
  // A one-line literal when it closes on its line; else the mark alone is text. An
  // apostrophe is a quote, a lifetime or a digit separator, and only the close tells.
  kQuoteIfClosed,
  // The rest of the line is text (Zig's "\\" string lines).
  kTextToLineEnd,
  // Text that `skip` reads: a literal whose end takes more than a close to find.
  kSkip,
  // A literal that `read` reads through the lexer, for one whose holes hold code
  // (Terraform's heredocs).
  kRead,
};

// Whether the mark at `pos` opens its form, where that depends on what is around it.
using OpenRule = bool (*)(std::string_view text, std::size_t pos);

// Where the literal whose mark is at `mark` ends, or `mark` itself when none opens there
// after all (the next rows are then tried).
using Skipper = std::size_t (*)(std::string_view text, std::size_t mark);

// Reads the literal whose mark is at the lexer's position and returns true, or returns false
// and leaves the lexer alone when none opens there after all (the next rows are then tried).
using Reader = bool (*)(CodeLexer& lexer);

// One row: a mark, what it opens and how that ends.
struct Form {
  std::string_view mark;
  FormKind kind;
  // kBlockComment and kSkippedBlock: what ends it.
  std::string_view close{};
  bool nests = false;
  // kLineComment: a backslash right before the line end splices the next line on, and the
  // comment goes on there (C's translation phase 2).
  bool spliced = false;
  // kString: the literal; kQuoteIfClosed: its close and escape.
  StringForm string{};
  // When set, the mark opens the form only where this holds.
  OpenRule rule = nullptr;
  // kSkip: what reads the literal.
  Skipper skip = nullptr;
  // kRead: what reads the literal, and whether the literals it reads may hold holes of code,
  // whose brackets are then string.hole_open and string.hole_close.
  Reader read = nullptr;
  bool opens_holes = false;
};

// Rows many languages share.
inline constexpr Form kSlashLineComment{.mark = "//", .kind = FormKind::kLineComment};
inline constexpr Form kSlashBlockComment{
    .mark = "/*", .kind = FormKind::kBlockComment, .close = "*/"};

// A string opened and closed by `quote`, with backslash escapes, that ends at its line.
constexpr Form one_line_string(std::string_view quote) {
  return {.mark = quote,
          .kind = FormKind::kString,
          .string = {.close = quote, .escape = "\\", .one_line = true}};
}

// The spans where tags count in `text`, read by `forms` tried in order at each byte that
// may open one; a byte where none opens is code. When set, `start` first reads what comes
// before the code (PHP's HTML before its first open tag).
std::vector<Span> read_forms(std::string_view text, std::span<const Form> forms,
                             Reader start = nullptr);

// An OpenRule: no word byte (is_word_byte) right before the mark; a '$' ends a word.
bool at_word_start(std::string_view text, std::size_t pos);

// An OpenRule: no identifier byte (is_word_or_dollar_byte) right before the mark, so that a
// prefix such as Rust's r"..." or D's q{...} opens nothing inside a$r or x1r.
bool at_identifier_start(std::string_view text, std::size_t pos);

// A Skipper for a "#!" interpreter line, which holds no comment: to its line end when the
// mark is the first byte of the text, else nothing.
std::size_t interpreter_line_end(std::string_view text, std::size_t mark);

// A Skipper for a backslash escape: the backslash and the byte after it, so that an escaped
// mark opens nothing.
std::size_t escape_end(std::string_view text, std::size_t backslash);

}  // namespace tool::lex
