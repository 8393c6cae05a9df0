#include <algorithm>
#include <array>

#include "tool/lex/cursor.h"
#include "tool/lex/language.h"
#include "tool/lex/lexing.h"

// JavaScript and TypeScript. JSX text between tags is read as code.
namespace tool {

using lex::is_digit;
using lex::is_line_end;
using lex::is_word_or_dollar_byte;
using lex::read_literal;
using lex::word_or_dollar_end;

namespace {

// Template literals nested deeper than this read their further "${" as text: real code never
// comes near, and it keeps the lexer's memory small on any input.
constexpr std::size_t kMaxTemplateDepth = 256;

// The keywords after which an expression starts, so that a '/' opens a regular expression:
// `return /x/.test(s)`. After any other word a '/' divides.
bool is_expression_keyword(std::string_view word) {
  static constexpr std::array<std::string_view, 14> kKeywords = {
      "return", "typeof", "instanceof", "in", "of",   "new",   "delete",
      "void",   "throw",  "case",       "do", "else", "yield", "await"};
  return std::find(kKeywords.begin(), kKeywords.end(), word) != kKeywords.end();
}

class JavaScriptLexer : public lex::Cursor<JavaScriptLexer> {
 public:
  // A "#!" first line names the interpreter.
  explicit JavaScriptLexer(std::string_view text) : Cursor(text) {
    pos_ = lex::skip_interpreter_line(text_);
  }

 private:
  friend Cursor;

  // Reads one token, or one byte of blanks or of a token that does not matter here.
  void step() {
    const char c = text_[pos_];
    const char next = at(pos_ + 1);
    if (c == '/' && next == '/') {
      pos_ = lex::line_comment(spans_, text_, pos_ + 2);
    } else if (c == '/' && next == '*') {
      pos_ = lex::block_comment(spans_, text_, pos_ + 2, "*/");
    } else if (c == '/') {
      pos_ = regex_allowed_ ? regex_end(pos_ + 1) : pos_ + 1;
      regex_allowed_ = !regex_allowed_;
    } else if (c == '"' || c == '\'') {
      pos_ = read_literal(text_, pos_ + 1, text_.substr(pos_, 1), true).next;
      regex_allowed_ = false;
    } else if (c == '`') {
      ++pos_;
      read_template_text();
    } else if (c == '{' || c == '}') {
      brace(c);
    } else if (is_digit(c) || (c == '.' && is_digit(next))) {
      while (pos_ < text_.size() && (is_word_or_dollar_byte(text_[pos_]) || text_[pos_] == '.')) {
        ++pos_;
      }
      regex_allowed_ = false;
    } else if (is_word_or_dollar_byte(c) || c == '#') {
      // '#' starts a private name: this.#count / 2 divides.
      const std::size_t end = word_or_dollar_end(text_, pos_ + 1);
      regex_allowed_ = is_expression_keyword(text_.substr(pos_, end - pos_)) && !after_dot();
      pos_ = end;
    } else if (c == ')' || c == ']' || ((c == '+' || c == '-') && next == c)) {
      // After (a + b), a[i] and i++ a value ends: a '/' divides.
      pos_ += c == next ? 2 : 1;
      regex_allowed_ = false;
    } else {
      if (!(c == ' ' || c == '\t' || is_line_end(c))) {
        regex_allowed_ = true;
      }
      ++pos_;
    }
  }

  // Whether a '.' stands before the word at pos_, so that it names a property (counts.in / 2)
  // and is no keyword. Each run of blanks is looked at once more at most, by the word after it.
  bool after_dot() const {
    std::size_t pos = pos_;
    while (pos > 0 &&
           (text_[pos - 1] == ' ' || text_[pos - 1] == '\t' || is_line_end(text_[pos - 1]))) {
      --pos;
    }
    return pos > 0 && text_[pos - 1] == '.';
  }

  // A '{' or '}' in code; the '}' that closes a "${" hole goes back to its template's text.
  void brace(char c) {
    ++pos_;
    regex_allowed_ = true;
    if (open_braces_.empty()) {
      return;
    }
    if (c == '{') {
      ++open_braces_.back();
    } else if (open_braces_.back() > 0) {
      --open_braces_.back();
    } else {
      open_braces_.pop_back();
      read_template_text();
    }
  }

  // Reads a template literal's text up to its closing '`', or up to a "${" that opens a hole
  // of code.
  void read_template_text() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '\\') {
        pos_ = std::min(pos_ + 2, text_.size());
      } else if (c == '`') {
        ++pos_;
        regex_allowed_ = false;
        return;
      } else if (c == '$' && at(pos_ + 1) == '{' && open_braces_.size() < kMaxTemplateDepth) {
        pos_ += 2;
        open_braces_.push_back(0);
        regex_allowed_ = true;
        return;
      } else {
        ++pos_;
      }
    }
  }

  // The position after the regular expression whose body starts at `pos`. A '/' in a
  // character class such as [/] does not end it; an unclosed one ends at its line end.
  std::size_t regex_end(std::size_t pos) const {
    bool in_class = false;
    while (pos < text_.size() && !is_line_end(text_[pos])) {
      const char c = text_[pos];
      if (c == '\\') {
        pos += is_line_end(at(pos + 1)) ? 1U : 2U;
        continue;
      }
      if (c == '/' && !in_class) {
        return pos + 1;
      }
      if (c == '[') {
        in_class = true;
      } else if (c == ']') {
        in_class = false;
      }
      ++pos;
    }
    return std::min(pos, text_.size());
  }

  // Whether a '/' here opens a regular expression rather than dividing.
  bool regex_allowed_ = true;
  // Per open "${" hole, innermost last: the '{' opened in its code and not closed yet.
  std::vector<std::size_t> open_braces_;
};

}  // namespace

// "//" and "/* */" comments, also in the code of a template literal's "${ }" holes; '...' and
// "..." strings, template text and regular expressions hold none.
std::vector<Span> javascript_spans(std::string_view text) {
  return JavaScriptLexer(text).run();
}

}  // namespace tool
