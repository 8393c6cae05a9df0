#include <algorithm>

#include "tool/lex/code_lexer.h"
#include "tool/lex/forms.h"
#include "tool/lex/language.h"

namespace tool {

using lex::CodeLexer;
using lex::Form;
using lex::FormKind;
using lex::StringForm;

namespace {

constexpr std::string_view kCloseTag = "?>";

constexpr StringForm kSingleQuoted{.close = "'", .escape = "\\"};
constexpr StringForm kDoubleQuoted{.close = "\"", .escape = "\\", .holes = {"{$", "${"}};
constexpr StringForm kBacktick{.close = "`", .escape = "\\", .holes = {"{$", "${"}};

bool equals_ignoring_case(std::string_view text, std::size_t pos, std::string_view lower) {
  if (text.size() - std::min(pos, text.size()) < lower.size()) {
    return false;
  }
  return std::equal(
      lower.begin(), lower.end(), text.begin() + static_cast<std::ptrdiff_t>(pos),
      [](char lower_char, char c) { return c == lower_char || c == lower_char - 'a' + 'A'; });
}

bool is_space_or_end(std::string_view text, std::size_t pos) {
  return pos >= text.size() || lex::is_blank(text[pos]) || lex::is_line_end(text[pos]);
}

// The length of the PHP open tag at `pos` ("<?php", "<?=", "<?"), or 0. A short "<?" must
// be followed by a blank, so that "<?xml" in the HTML stays text.
std::size_t open_tag_length(std::string_view text, std::size_t pos) {
  if (text.compare(pos, 2, "<?") != 0) {
    return 0;
  }
  if (equals_ignoring_case(text, pos + 2, "php") && is_space_or_end(text, pos + 5)) {
    return 5;
  }
  if (pos + 2 < text.size() && text[pos + 2] == '=') {
    return 3;
  }
  return is_space_or_end(text, pos + 2) ? 2 : 0;
}

// What the HTML readers carry across a block of code: whether the HTML it returns to is
// inside a comment ("<!-- a <?php x ?> b -->" is one comment).
enum HtmlMode : int { kOutsideComment = 0, kInsideComment = 1 };

// An HTML comment's body from the lexer's position runs to "-->", or to PHP code within it,
// after which the comment goes on. Returns whether the code starts.
bool html_comment(CodeLexer& lexer) {
  const std::string_view text = lexer.text();
  const std::size_t body = lexer.pos();
  for (std::size_t next = text.find_first_of("<-", body); next != std::string_view::npos;
       next = text.find_first_of("<-", next + 1)) {
    if (text.compare(next, 3, "-->") == 0) {
      lexer.comment(body, next, next + 3);
      lexer.set_mode(kOutsideComment);
      return false;
    }
    if (const std::size_t tag = open_tag_length(text, next); tag != 0) {
      lexer.comment(body, next, next + tag);
      return true;
    }
  }
  lexer.comment(body, text.size(), text.size());
  return false;
}

// Outside "<?php ... ?>" the text is HTML: only its <!-- --> comments count. Reads it from
// the lexer's position to the next open tag, after which the code is the rows'.
bool read_html(CodeLexer& lexer) {
  const std::string_view text = lexer.text();
  while (!lexer.done()) {
    if (lexer.mode() == kInsideComment) {
      if (html_comment(lexer)) {
        return true;
      }
      continue;
    }
    std::size_t next = text.find('<', lexer.pos());
    for (; next != std::string_view::npos; next = text.find('<', next + 1)) {
      if (const std::size_t tag = open_tag_length(text, next); tag != 0) {
        lexer.jump(next + tag);
        return true;
      }
      if (text.compare(next, 4, "<!--") == 0) {
        lexer.jump(next + 4);
        lexer.set_mode(kInsideComment);
        break;
      }
    }
    if (next == std::string_view::npos) {
      lexer.jump(text.size());
    }
  }
  return true;
}

// "?>" ends the code; HTML follows.
bool close_tag(CodeLexer& lexer) {
  lexer.advance(kCloseTag.size());
  return read_html(lexer);
}

// A "//" or "#" comment ends at its line end or at "?>", which also ends the PHP code.
bool line_comment(CodeLexer& lexer) {
  const std::string_view text = lexer.text();
  const std::size_t body = lexer.pos() + (lexer.at() == '#' ? 1 : 2);
  std::size_t end = body;
  while (end < text.size() && !lex::is_line_end(text[end]) &&
         text.compare(end, kCloseTag.size(), kCloseTag) != 0) {
    ++end;
  }
  lexer.comment(body, end, end);
  return true;
}

// An OpenRule: "#[" opens an attribute, not a comment.
bool not_attribute(std::string_view text, std::size_t pos) {
  return pos + 1 >= text.size() || text[pos + 1] != '[';
}

// <<<EOT, <<<"EOT" (both with holes) and <<<'EOT' (a nowdoc, all text). The closing label
// may be indented and followed by more code on its line. A "<<<" that opens none is code, all
// three bytes of it.
bool heredoc(CodeLexer& lexer) {
  const std::string_view text = lexer.text();
  std::size_t pos = lexer.pos() + 3;
  while (pos < text.size() && lex::is_blank(text[pos])) {
    ++pos;
  }
  const char quote = pos < text.size() && (text[pos] == '\'' || text[pos] == '"') ? text[pos] : 0;
  const std::size_t label = quote != 0 ? pos + 1 : pos;
  std::size_t label_end = label;
  while (label_end < text.size() && lex::is_word_byte(text[label_end])) {
    ++label_end;
  }
  std::size_t after = label_end;
  if (quote != 0 && after < text.size() && text[after] == quote) {
    ++after;
  }
  if (label_end == label || (quote != 0 && after == label_end) || after >= text.size() ||
      !lex::is_line_end(text[after])) {
    lexer.advance(3);
    return true;
  }
  StringForm form{.close = text.substr(label, label_end - label), .close_at_line_start = true};
  if (quote != '\'') {
    form.escape = "\\";
    form.holes = {"{$", "${"};
  }
  lexer.string(lex::skip_line_end(text, after), form, true);
  return true;
}

}  // namespace

// The text starts as HTML; PHP code between its open tags and "?>" is read by rows.
std::vector<Span> php_spans(std::string_view text) {
  static constexpr Form kForms[] = {
      {.mark = kCloseTag, .kind = FormKind::kRead, .read = close_tag},
      {.mark = "//", .kind = FormKind::kRead, .read = line_comment},
      {.mark = "#", .kind = FormKind::kRead, .rule = not_attribute, .read = line_comment},
      lex::kSlashBlockComment,
      {.mark = "'", .kind = FormKind::kString, .string = kSingleQuoted},
      {.mark = "\"", .kind = FormKind::kString, .string = kDoubleQuoted},
      {.mark = "`", .kind = FormKind::kString, .string = kBacktick},
      {.mark = "<<<", .kind = FormKind::kRead, .read = heredoc},
  };
  return lex::read_forms(text, kForms, read_html);
}

}  // namespace tool
