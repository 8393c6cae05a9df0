#include "tool/lex/comment_spans.h"
#include "tool/lex/lexing.h"

namespace tool {

using lexing::add_span;
using lexing::is_line_end;

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

class TclLexer {
 public:
  explicit TclLexer(std::string_view text) : text_(text) {}

  std::vector<Span> run() {
    while (pos_ < text_.size()) {
      step(text_[pos_]);
    }
    return std::move(spans_);
  }

 private:
  void step(char c) {
    if (c == '\\') {
      // An escaped character, or a line continuation, which goes on with the command.
      pos_ = pos_ + 1 < text_.size() && is_line_end(text_[pos_ + 1])
                 ? lexing::skip_line_end(text_, pos_ + 1)
                 : pos_ + 2;
      command_start_ = false;
      word_start_ = false;
      return;
    }
    if (c == '#' && command_start_) {
      comment();
      return;
    }
    if (is_line_end(c) || (c == ';' && !in_quotes_)) {
      command_start_ = !in_quotes_;
      word_start_ = true;
      ++pos_;
      return;
    }
    if (is_blank(c)) {
      word_start_ = true;
      ++pos_;
      return;
    }
    if (c == '"' && (in_quotes_ || word_start_)) {
      in_quotes_ = !in_quotes_;
    } else if (c == '{' && ((braces_ == 0 && !in_quotes_ && word_start_) || braces_ > 0)) {
      // The body of a braced word is read as a script: proc, if, foreach and their like
      // run it, so a "#" where one of its commands starts is a comment.
      ++braces_;
      in_quotes_ = false;
      command_start_ = true;
      word_start_ = true;
      ++pos_;
      return;
    } else if (c == '}' && braces_ > 0) {
      --braces_;
      in_quotes_ = false;
    }
    command_start_ = false;
    word_start_ = false;
    ++pos_;
  }

  // A comment runs to its line's end; a backslash before the line end continues it. Inside
  // a braced body the braces in it still count, as Tcl matches braces before it reads the
  // body: a "}" that closes the body ends the comment.
  void comment() {
    const std::size_t body = pos_ + 1;
    const std::size_t level = braces_;
    std::size_t at = body;
    while (at < text_.size() && !is_line_end(text_[at])) {
      const char c = text_[at];
      if (c == '\\') {
        at = at + 1 < text_.size() && is_line_end(text_[at + 1])
                 ? lexing::skip_line_end(text_, at + 1)
                 : at + 2;
        continue;
      }
      if (c == '{' && level > 0) {
        ++braces_;
      } else if (c == '}' && level > 0 && --braces_ < level) {
        break;
      }
      ++at;
    }
    at = std::min(at, text_.size());
    add_span(spans_, body, at);
    pos_ = at;
    if (at < text_.size() && text_[at] == '}') {
      ++pos_;
      command_start_ = false;
      word_start_ = false;
    }
  }

  std::string_view text_;
  std::vector<Span> spans_;
  std::size_t pos_ = 0;
  // How deep inside braced words the text is.
  std::size_t braces_ = 0;
  bool in_quotes_ = false;
  bool command_start_ = true;
  bool word_start_ = true;
};

}  // namespace

// "#" starts a comment only where a command starts: at a line's start or after ";", blanks
// allowed before it. Quoted words ("...") and braced words ({...}) may span lines; a braced
// word is read as the script it usually is, so its comments count too.
std::vector<Span> tcl_spans(std::string_view text) {
  return TclLexer(text).run();
}

}  // namespace tool
