#include <algorithm>

#include "tool/lex/code_lexer.h"
#include "tool/lex/language.h"

namespace tool {

using lex::CodeLexer;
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

class PhpLexer {
 public:
  explicit PhpLexer(std::string_view text) : text_(text), lexer_(text) {}

  std::vector<Span> run() {
    while (!lexer_.done()) {
      if (in_php_) {
        php_step();
      } else {
        html_step();
      }
    }
    return lexer_.take_spans();
  }

 private:
  // Outside "<?php ... ?>" the text is HTML: only its <!-- --> comments count.
  void html_step() {
    const std::size_t pos = lexer_.pos();
    if (in_html_comment_) {
      html_comment(pos);
      return;
    }
    for (std::size_t next = text_.find('<', pos); next != std::string_view::npos;
         next = text_.find('<', next + 1)) {
      if (const std::size_t tag = open_tag_length(text_, next); tag != 0) {
        lexer_.jump(next + tag);
        in_php_ = true;
        return;
      }
      if (text_.compare(next, 4, "<!--") == 0) {
        lexer_.jump(next + 4);
        in_html_comment_ = true;
        return;
      }
    }
    lexer_.jump(text_.size());
  }

  // An HTML comment's body from `body` runs to "-->", or to PHP code within it, after which
  // the comment goes on.
  void html_comment(std::size_t body) {
    for (std::size_t next = text_.find_first_of("<-", body); next != std::string_view::npos;
         next = text_.find_first_of("<-", next + 1)) {
      if (text_.compare(next, 3, "-->") == 0) {
        lexer_.comment(body, next, next + 3);
        in_html_comment_ = false;
        return;
      }
      if (const std::size_t tag = open_tag_length(text_, next); tag != 0) {
        lexer_.comment(body, next, next + tag);
        in_php_ = true;
        return;
      }
    }
    lexer_.comment(body, text_.size(), text_.size());
  }

  void php_step() {
    if (lexer_.end_of_hole()) {
      return;
    }
    const char c = lexer_.at();
    const std::size_t pos = lexer_.pos();
    if (lexer_.looking_at(kCloseTag)) {
      lexer_.advance(kCloseTag.size());
      in_php_ = false;
    } else if ((c == '/' && lexer_.at(1) == '/') || (c == '#' && lexer_.at(1) != '[')) {
      line_comment(pos + (c == '#' ? 1 : 2));
    } else if (c == '/' && lexer_.at(1) == '*') {
      lexer_.block_comment(pos + 2, "*/");
    } else if (c == '\'') {
      lexer_.string(pos + 1, kSingleQuoted);
    } else if (c == '"') {
      lexer_.string(pos + 1, kDoubleQuoted);
    } else if (c == '`') {
      lexer_.string(pos + 1, kBacktick);
    } else if (lexer_.looking_at("<<<")) {
      heredoc();
    } else {
      lexer_.advance();
    }
  }

  // A "//" or "#" comment ends at its line end or at "?>", which also ends the PHP code.
  void line_comment(std::size_t body) {
    std::size_t end = body;
    while (end < text_.size() && !lex::is_line_end(text_[end]) &&
           text_.compare(end, kCloseTag.size(), kCloseTag) != 0) {
      ++end;
    }
    lexer_.comment(body, end, end);
  }

  // <<<EOT, <<<"EOT" (both with holes) and <<<'EOT' (a nowdoc, all text). The closing
  // label may be indented and followed by more code on its line.
  void heredoc() {
    std::size_t pos = lexer_.pos() + 3;
    while (pos < text_.size() && lex::is_blank(text_[pos])) {
      ++pos;
    }
    const char quote =
        pos < text_.size() && (text_[pos] == '\'' || text_[pos] == '"') ? text_[pos] : 0;
    const std::size_t label = quote != 0 ? pos + 1 : pos;
    std::size_t label_end = label;
    while (label_end < text_.size() && lex::is_word_byte(text_[label_end])) {
      ++label_end;
    }
    std::size_t after = label_end;
    if (quote != 0 && after < text_.size() && text_[after] == quote) {
      ++after;
    }
    if (label_end == label || (quote != 0 && after == label_end) || after >= text_.size() ||
        !lex::is_line_end(text_[after])) {
      lexer_.advance(3);
      return;
    }
    StringForm form{.close = text_.substr(label, label_end - label), .close_at_line_start = true};
    if (quote != '\'') {
      form.escape = "\\";
      form.holes = {"{$", "${"};
    }
    lexer_.string(lex::skip_line_end(text_, after), form, true);
  }

  std::string_view text_;
  CodeLexer lexer_;
  bool in_php_ = false;
  bool in_html_comment_ = false;
};

}  // namespace

std::vector<Span> php_spans(std::string_view text) {
  return PhpLexer(text).run();
}

}  // namespace tool
