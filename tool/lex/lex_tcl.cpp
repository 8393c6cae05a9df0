#include <algorithm>
#include <iterator>

#include "tool/lex/comment_spans.h"
#include "tool/lex/cursor.h"
#include "tool/lex/language.h"
#include "tool/lex/lexing.h"

namespace tool {

using lex::add_span;
using lex::is_line_end;

namespace {

using lex::is_blank;

bool is_command_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == ':';
}

// Commands whose braced words are data, never run as scripts: in "set b {# text}" the "#"
// starts no comment. Every other command's braced words are read as scripts, as the bodies
// of proc, if, foreach and the tests of a test file are.
bool takes_data(std::string_view command) {
  static constexpr std::string_view kDataCommands[] = {
      "append",  "array",   "concat", "format",  "global", "incr",    "join",
      "lappend", "lassign", "lindex", "linsert", "list",   "lrange",  "lreplace",
      "lsearch", "lset",    "lsort",  "puts",    "regexp", "regsub",  "return",
      "set",     "split",   "string", "subst",   "upvar",  "variable"};
  if (command.starts_with("::")) {
    command.remove_prefix(2);
  }
  return std::find(std::begin(kDataCommands), std::end(kDataCommands), command) !=
         std::end(kDataCommands);
}

class TclLexer : public lex::Cursor<TclLexer> {
 public:
  explicit TclLexer(std::string_view text) : Cursor(text) {}

 private:
  friend Cursor;

  // Where in a command the lexer is.
  enum class Place {
    // Where a command may start: a "#" here starts a comment.
    kCommandStart,
    // Where a word may start, after a blank: a quote or a brace here opens a word.
    kWordStart,
    // Inside a bare word.
    kInWord,
    // Inside a quoted word, which may span lines; only a quote ends it.
    kInQuotes,
  };

  bool at_word_start() const {
    return place_ == Place::kCommandStart || place_ == Place::kWordStart;
  }

  // Anything else read: a quoted word goes on, else the lexer is inside a bare word.
  void in_word() {
    if (place_ != Place::kInQuotes) {
      place_ = Place::kInWord;
    }
  }

  void step() {
    const char c = text_[pos_];
    if (c == '\\') {
      // An escaped character, or a line continuation, which goes on with the command.
      pos_ = pos_ + 1 < text_.size() && is_line_end(text_[pos_ + 1])
                 ? lex::skip_line_end(text_, pos_ + 1)
                 : pos_ + 2;
      in_word();
      return;
    }
    if (c == '#' && place_ == Place::kCommandStart) {
      comment();
      return;
    }
    if (place_ == Place::kCommandStart && is_command_char(c)) {
      std::size_t end = pos_;
      while (end < text_.size() && is_command_char(text_[end])) {
        ++end;
      }
      command_ = text_.substr(pos_, end - pos_);
      place_ = Place::kInWord;
      pos_ = end;
      return;
    }
    const bool in_quotes = place_ == Place::kInQuotes;
    if (is_line_end(c) || (c == ';' && !in_quotes)) {
      if (!in_quotes) {
        place_ = Place::kCommandStart;
        command_ = {};
      }
      ++pos_;
      return;
    }
    if (is_blank(c)) {
      if (place_ == Place::kInWord) {
        place_ = Place::kWordStart;
      }
      ++pos_;
      return;
    }
    if (c == '"' && (in_quotes || at_word_start())) {
      place_ = in_quotes ? Place::kInWord : Place::kInQuotes;
      ++pos_;
      return;
    }
    if (c == '{' && !in_quotes && at_word_start() && takes_data(command_)) {
      skip_data_word();
      return;
    }
    if (c == '{' && ((braces_ == 0 && !in_quotes && at_word_start()) || braces_ > 0)) {
      // The body of a braced word is read as a script: proc, if, foreach and their like
      // run it, so a "#" where one of its commands starts is a comment.
      ++braces_;
      place_ = Place::kCommandStart;
      command_ = {};
      ++pos_;
      return;
    }
    if (c == '}' && braces_ > 0) {
      --braces_;
      // Back in the command that holds the body; which one is not known here, so its
      // further braced words are read as scripts.
      place_ = Place::kInWord;
      command_ = {};
      ++pos_;
      return;
    }
    in_word();
    ++pos_;
  }

  // A braced word of a data command, up to its matching brace or the end of the text.
  void skip_data_word() {
    std::size_t depth = 0;
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '\\') {
        pos_ += 2;
        continue;
      }
      ++pos_;
      if (c == '{') {
        ++depth;
      } else if (c == '}' && --depth == 0) {
        break;
      }
    }
    pos_ = std::min(pos_, text_.size());
    place_ = Place::kInWord;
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
        at = at + 1 < text_.size() && is_line_end(text_[at + 1]) ? lex::skip_line_end(text_, at + 1)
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
      place_ = Place::kInWord;
    }
  }

  Place place_ = Place::kCommandStart;
  // How deep inside braced words the text is.
  std::size_t braces_ = 0;
  // The first word of the command being read, empty where it is not known.
  std::string_view command_;
};

}  // namespace

// "#" starts a comment only where a command starts: at a line's start or after ";", blanks
// allowed before it. Quoted words ("...") and braced words ({...}) may span lines; a braced
// word is read as the script it usually is, so its comments count too, unless its command
// takes data ("set", "list", ...).
std::vector<Span> tcl_spans(std::string_view text) {
  return TclLexer(text).run();
}

}  // namespace tool
