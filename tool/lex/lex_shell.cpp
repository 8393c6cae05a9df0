#include <algorithm>
#include <string>
#include <vector>

#include "tool/lex/frame_lexer.h"
#include "tool/lex/language.h"
#include "tool/lex/lexing.h"
#include "tool/lex/script_lexing.h"

// Shell scripts (sh, bash, zsh, ksh) and fish. A '#' starts a comment only where a word
// starts; quotes span lines; "$( )" and backticks hold code, also inside double quotes, so
// a comment there counts; heredoc bodies and arithmetic are never comments. Fish has no
// heredocs, backticks, "${ }" or "$'...'", and a backslash escapes a quote inside '...'.
namespace tool {

using lex::add_span;
using lex::find_line_end;
using lex::Heredoc;
using lex::is_line_end;
using lex::read_literal;
using lex::skip_line_end;

namespace {

enum class Frame {
  kScript,
  kCommandSubstitution,  // $( ... )
  kBackticks,            // ` ... `
  kDoubleQuotes,         // " ... " and $" ... "
  kParameter,            // ${ ... }
  kArithmetic,           // $(( ... )) and (( ... ))
};

struct Context {
  Frame frame;
  // Where the frame's text starts: a word starts there.
  std::size_t begin = 0;
  // Open parentheses (braces in a parameter) inside the frame, so that the frame closes
  // at its own ")" or "}".
  std::size_t depth = 0;
  // Open "case ... esac" commands: inside one, ")" ends a pattern, not the frame.
  std::size_t cases = 0;
};

// The special parameters whose name is one character: "$#", "$?", "$$", ...
bool is_special_parameter(char c) {
  switch (c) {
    case '#':
    case '?':
    case '$':
    case '!':
    case '@':
    case '*':
    case '-':
      return true;
    default:
      return c >= '0' && c <= '9';
  }
}

class ShellLexer : public lex::FrameLexer<ShellLexer, Context> {
 public:
  ShellLexer(std::string_view text, bool fish) : FrameLexer(text, {Frame::kScript}), fish_(fish) {}

 private:
  friend lex::Cursor<ShellLexer>;

  std::size_t step(std::size_t pos) {
    switch (top().frame) {
      case Frame::kScript:
      case Frame::kCommandSubstitution:
      case Frame::kBackticks:
        return code(pos);
      case Frame::kDoubleQuotes:
        return double_quoted(pos);
      case Frame::kParameter:
        return parameter(pos);
      case Frame::kArithmetic:
        return arithmetic(pos);
    }
    return pos + 1;
  }

  void push(Frame frame, std::size_t begin) {
    FrameLexer::push({frame, begin});
    command_position_ = true;
  }

  void pop() {
    FrameLexer::pop();
    command_position_ = false;
  }

  bool starts_word(std::size_t pos) const {
    return pos == 0 || pos == stack_.back().begin ||
           lex::is_blank_operator_or_redirection(text_[pos - 1]);
  }

  std::size_t code(std::size_t pos) {
    Context& context = stack_.back();
    const char c = text_[pos];
    if (c == ' ' || c == '\t') {
      return pos + 1;
    }
    const bool command_position = command_position_;
    command_position_ =
        c == ';' || c == '|' || c == '&' || c == '(' || c == '{' || c == '!' || is_line_end(c);
    switch (c) {
      case '\n':
      case '\r':
        return line_end(pos);
      case '#':
        return starts_word(pos) ? comment(pos) : pos + 1;
      case '\\':
        return escaped(pos);
      case '\'':
        return read_literal(text_, pos + 1, "'", false, fish_ ? '\\' : '\0').next;
      case '"':
        push(Frame::kDoubleQuotes, pos + 1);
        return pos + 1;
      case '`':
        if (fish_) {
          return pos + 1;
        }
        if (context.frame == Frame::kBackticks) {
          pop();
        } else {
          push(Frame::kBackticks, pos + 1);
        }
        return pos + 1;
      case '$':
        return dollar(pos, false);
      case '(':
        if (!fish_ && at(pos + 1) == '(' && starts_word(pos)) {
          push(Frame::kArithmetic, pos + 2);
          return pos + 2;
        }
        ++context.depth;
        return pos + 1;
      case ')':
        if (context.depth > 0) {
          --context.depth;
        } else if (context.cases == 0 && context.frame == Frame::kCommandSubstitution) {
          pop();
        }
        return pos + 1;
      case '<':
        return !fish_ && at(pos + 1) == '<' ? heredoc(pos) : pos + 1;
      default:
        if (lex::is_ascii_word_start(c) && starts_word(pos)) {
          return keyword(pos, command_position);
        }
        return pos + 1;
    }
  }

  std::size_t line_end(std::size_t pos) { return lex::end_line(text_, pos, pending_); }

  std::size_t comment(std::size_t hash) {
    std::size_t end = find_line_end(text_, hash + 1);
    if (stack_.back().frame == Frame::kBackticks) {
      // The closing backtick is found before the text inside is read as a script.
      const std::size_t tick = text_.substr(0, end).find('`', hash + 1);
      if (tick != std::string_view::npos) {
        end = tick;
      }
    }
    add_span(spans_, hash + 1, end);
    return end;
  }

  // "case" and "esac" where a command starts, so that a pattern's ")" inside "$( )" does
  // not close it ("echo case" is no case command).
  std::size_t keyword(std::size_t pos, bool command_position) {
    const std::size_t end = lex::ascii_word_end(text_, pos);
    const std::string_view word = text_.substr(pos, end - pos);
    Context& context = stack_.back();
    if (command_position && word == "case") {
      ++context.cases;
    } else if (command_position && word == "esac" && context.cases > 0) {
      --context.cases;
    }
    command_position_ = word == "then" || word == "do" || word == "else" || word == "elif" ||
                        word == "if" || word == "while" || word == "until" || word == "time";
    return end;
  }

  std::size_t dollar(std::size_t pos, bool in_double_quotes) {
    const char next = at(pos + 1);
    if (fish_) {
      if (next != '(') {
        return pos + 1;
      }
      push(Frame::kCommandSubstitution, pos + 2);
      return pos + 2;
    }
    if (next == '(') {
      if (at(pos + 2) == '(') {
        push(Frame::kArithmetic, pos + 3);
        return pos + 3;
      }
      push(Frame::kCommandSubstitution, pos + 2);
      return pos + 2;
    }
    if (next == '{') {
      push(Frame::kParameter, pos + 2);
      return pos + 2;
    }
    if (!in_double_quotes && next == '\'') {
      return read_literal(text_, pos + 2, "'", false).next;
    }
    if (!in_double_quotes && next == '"') {
      push(Frame::kDoubleQuotes, pos + 2);
      return pos + 2;
    }
    return is_special_parameter(next) ? pos + 2 : pos + 1;
  }

  // "<<WORD", "<<-WORD", "<< 'WORD'", "<<\"WORD\"", "<<\\WORD"; "<<<" is a here-string.
  std::size_t heredoc(std::size_t pos) {
    std::size_t p = pos + 2;
    if (at(p) == '<') {
      return p + 1;
    }
    Heredoc::Indent indent = Heredoc::Indent::kNone;
    if (at(p) == '-') {
      indent = Heredoc::Indent::kTabs;
      ++p;
    }
    while (lex::is_blank(at(p))) {
      ++p;
    }
    const std::size_t word_begin = p;
    std::string word;
    while (p < text_.size() && !lex::is_blank_operator_or_redirection(text_[p])) {
      const char c = text_[p];
      if (c == '\'' || c == '"') {
        const auto quoted = read_literal(text_, p + 1, std::string_view(&c, 1), true, 0);
        word.append(text_.substr(p + 1, quoted.body_end - p - 1));
        p = quoted.next;
      } else if (c == '\\' && p + 1 < text_.size() && !is_line_end(text_[p + 1])) {
        word.push_back(text_[p + 1]);
        p += 2;
      } else {
        word.push_back(c);
        ++p;
      }
    }
    if (p == word_begin) {
      return pos + 2;
    }
    pending_.push_back({std::move(word), indent});
    return p;
  }

  std::size_t double_quoted(std::size_t pos) {
    switch (text_[pos]) {
      case '"':
        pop();
        return pos + 1;
      case '\\':
        return escaped(pos);
      case '$':
        return dollar(pos, true);
      case '`':
        if (!fish_) {
          push(Frame::kBackticks, pos + 1);
        }
        return pos + 1;
      default:
        return pos + 1;
    }
  }

  // Inside "${ }" a '#' is an operator ("${#x}", "${x#pattern}"), never a comment.
  std::size_t parameter(std::size_t pos) {
    Context& context = stack_.back();
    switch (text_[pos]) {
      case '{':
        ++context.depth;
        return pos + 1;
      case '}':
        if (context.depth > 0) {
          --context.depth;
        } else {
          pop();
        }
        return pos + 1;
      case '\\':
        return escaped(pos);
      case '\'':
        if (stack_.size() > 1 && stack_[stack_.size() - 2].frame == Frame::kDoubleQuotes) {
          return pos + 1;
        }
        return read_literal(text_, pos + 1, "'", false, 0).next;
      case '"':
        push(Frame::kDoubleQuotes, pos + 1);
        return pos + 1;
      case '`':
        push(Frame::kBackticks, pos + 1);
        return pos + 1;
      case '$':
        return dollar(pos, false);
      default:
        return pos + 1;
    }
  }

  // Inside "$(( ))" a '#' is a base ("2#101") and "<<" a shift.
  std::size_t arithmetic(std::size_t pos) {
    Context& context = stack_.back();
    switch (text_[pos]) {
      case '(':
        ++context.depth;
        return pos + 1;
      case ')':
        if (context.depth > 0) {
          --context.depth;
          return pos + 1;
        }
        pop();
        return at(pos + 1) == ')' ? pos + 2 : pos + 1;
      case '\\':
        return escaped(pos);
      case '"':
        push(Frame::kDoubleQuotes, pos + 1);
        return pos + 1;
      case '`':
        push(Frame::kBackticks, pos + 1);
        return pos + 1;
      case '$':
        return dollar(pos, false);
      default:
        return pos + 1;
    }
  }

  bool fish_;
  // Whether a command may start here: after ';', '|', '(' or a line end, or after "then".
  bool command_position_ = true;
  std::vector<Heredoc> pending_;
};

}  // namespace

std::vector<Span> shell_spans(std::string_view text) {
  return ShellLexer(text, false).run();
}

std::vector<Span> fish_spans(std::string_view text) {
  return ShellLexer(text, true).run();
}

}  // namespace tool
