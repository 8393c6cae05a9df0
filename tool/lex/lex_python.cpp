#include <cctype>
#include <string>

#include "tool/lex/comment_spans.h"
#include "tool/lex/cursor.h"
#include "tool/lex/language.h"
#include "tool/lex/lexing.h"

namespace tool {

using lex::add_span;
using lex::read_literal;

namespace {

using lex::is_word_byte;

std::string lowercase(std::string_view word) {
  std::string lower(word);
  for (char& c : lower) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return lower;
}

// r, u, b, f and t strings and their mixes, in any case: "Rb", "fR".
bool is_string_prefix(std::string_view word) {
  if (word.empty() || word.size() > 2) {
    return false;
  }
  constexpr std::string_view kPrefixes[] = {"r",  "u",  "b",  "f",  "t", "br",
                                            "rb", "fr", "rf", "tr", "rt"};
  const std::string lower = lowercase(word);
  for (std::string_view prefix : kPrefixes) {
    if (lower == prefix) {
      return true;
    }
  }
  return false;
}

// A docstring is a plain, raw or u-string: an f-string or a bytes literal is an expression
// like any other, never documentation.
bool may_be_docstring(std::string_view prefix) {
  const std::string lower = lowercase(prefix);
  return lower.empty() || lower == "r" || lower == "u";
}

class PythonLexer : public lex::Cursor<PythonLexer> {
 public:
  explicit PythonLexer(std::string_view text) : Cursor(text) {}

 private:
  friend Cursor;

  void step() {
    const char c = text_[pos_];
    if (c == ' ' || c == '\t' || c == '\f' || lex::is_line_end(c)) {
      ++pos_;
    } else if (c == '\\') {
      // A line continuation, or a stray backslash.
      pos_ = lex::skip_line_end(text_, pos_ + 1);
    } else if (c == '#') {
      pos_ = lex::line_comment(spans_, text_, pos_ + 1);
    } else if (c == '"' || c == '\'') {
      read_string({});
    } else if (is_word_byte(c)) {
      read_word();
    } else {
      punctuation(c);
      ++pos_;
    }
  }

  void read_word() {
    const std::size_t begin = pos_;
    while (pos_ < text_.size() && is_word_byte(text_[pos_])) {
      ++pos_;
    }
    const std::string_view word = text_.substr(begin, pos_ - begin);
    if (pos_ < text_.size() && (text_[pos_] == '"' || text_[pos_] == '\'') &&
        is_string_prefix(word)) {
      read_string(word);
      return;
    }
    if (word == "def" || word == "class") {
      in_header_ = true;
      brackets_ = 0;
    }
    expect_docstring_ = false;
  }

  // The string whose opening quote is at pos_.
  void read_string(std::string_view prefix) {
    const char quote = text_[pos_];
    const char triple[] = {quote, quote, quote};
    const bool is_triple = text_.compare(pos_, 3, std::string_view(triple, 3)) == 0;
    const std::size_t body = pos_ + (is_triple ? 3 : 1);
    const auto literal = is_triple ? read_literal(text_, body, std::string_view(triple, 3), false)
                                   : read_literal(text_, body, std::string_view(triple, 1), true);
    if (expect_docstring_ && may_be_docstring(prefix)) {
      add_span(spans_, body, literal.body_end);
    }
    expect_docstring_ = false;
    pos_ = literal.next;
  }

  // A "def" or "class" header ends at its colon outside brackets; the statement after it
  // opens the body, on the same line or the next.
  void punctuation(char c) {
    expect_docstring_ = false;
    if (!in_header_) {
      return;
    }
    if (c == '(' || c == '[' || c == '{') {
      ++brackets_;
    } else if ((c == ')' || c == ']' || c == '}') && brackets_ > 0) {
      --brackets_;
    } else if (c == ':' && brackets_ == 0) {
      in_header_ = false;
      expect_docstring_ = true;
    }
  }

  // The next statement may be a docstring: at the module's start, after a header's colon.
  bool expect_docstring_ = true;
  bool in_header_ = false;
  std::size_t brackets_ = 0;
};

}  // namespace

// "#" comments and docstrings: the first statement of a module, class or function body when
// it is a string (any quotes; raw and u prefixes allowed). Strings elsewhere are data. An
// f-string is read as a whole, its "{}" holes included.
std::vector<Span> python_spans(std::string_view text) {
  return PythonLexer(text).run();
}

}  // namespace tool
