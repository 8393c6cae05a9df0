#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "tool/lex/frame_lexer.h"
#include "tool/lex/language.h"
#include "tool/lex/lexing.h"
#include "tool/lex/script_lexing.h"

// Ruby: '#' comments and "=begin" ... "=end" blocks; "__END__" ends the code. Strings,
// %-literals, regular expressions, character literals and heredoc bodies are never
// comments; a "#{ }" hole in an interpolating literal holds code, so a comment there counts.
namespace tool {

using lex::add_span;
using lex::find_line_end;
using lex::Heredoc;
using lex::is_ascii_word_char;
using lex::is_ascii_word_start;
using lex::is_blank;
using lex::is_line_end;
using lex::is_space;
using lex::skip_line_end;

namespace {

enum class Frame {
  kScript,
  kHole,     // #{ ... } inside an interpolating literal
  kLiteral,  // "...", `...`, /.../, %Q(...), %r{...}, ...
};

struct Context {
  Frame frame;
  // A literal's delimiters; they differ for brackets, which nest.
  char open = '\0';
  char close = '\0';
  // Open brackets inside a literal, or braces inside a hole.
  std::size_t depth = 0;
  // A regular expression: its flags follow it.
  bool regex = false;
  // A '/' that might have been a division: unclosed, it ends at its line end.
  bool one_line = false;
};

// What the last token was, which tells "/", "%", "?" and "<<" apart.
enum class Last {
  kOperator,    // an operand comes next: "/" starts a regular expression
  kValue,       // "/" divides
  kIdentifier,  // a method name, perhaps called without parentheses: "puts /x/"
};

// Keywords after which an operand comes.
bool expects_operand(std::string_view word) {
  static constexpr std::array<std::string_view, 17> kWords = {
      "and", "begin",  "case", "do",     "else",  "elsif", "if",    "in",   "not",
      "or",  "return", "then", "unless", "until", "when",  "while", "yield"};
  return std::find(kWords.begin(), kWords.end(), word) != kWords.end();
}

bool is_line_start(std::string_view text, std::size_t pos) {
  return pos == 0 || is_line_end(text[pos - 1]);
}

// Whether the line at `line` starts with `word` followed by a blank or its end.
bool line_starts_with_word(std::string_view text, std::size_t line, std::string_view word) {
  if (text.compare(line, word.size(), word) != 0) {
    return false;
  }
  const std::size_t after = line + word.size();
  return after >= text.size() || is_space(text[after]);
}

class RubyLexer : public lex::FrameLexer<RubyLexer, Context> {
 public:
  explicit RubyLexer(std::string_view text) : FrameLexer(text, {Frame::kScript}) {}

 private:
  friend lex::Cursor<RubyLexer>;

  std::size_t step(std::size_t pos) {
    if (top().frame == Frame::kLiteral) {
      return literal(pos);
    }
    if (is_line_start(text_, pos)) {
      if (line_starts_with_word(text_, pos, "=begin")) {
        return block_comment(pos);
      }
      if (text_.compare(pos, 7, "__END__") == 0 && find_line_end(text_, pos) == pos + 7) {
        // What follows is data, not Ruby.
        return text_.size();
      }
    }
    return code(pos);
  }

  // After a method name, a literal needs a blank before it and none after: "puts /x/"
  // but "total / count".
  bool operand_next(std::size_t pos, std::size_t after) const {
    if (last_ == Last::kOperator) {
      return true;
    }
    return last_ == Last::kIdentifier && pos > 0 && is_blank(text_[pos - 1]) &&
           after < text_.size() && !is_space(text_[after]);
  }

  // "=begin" ... "=end", both at a line start; unclosed, it runs to the end of the text.
  std::size_t block_comment(std::size_t begin) {
    std::size_t line = skip_line_end(text_, find_line_end(text_, begin));
    std::size_t end = text_.size();
    while (line < text_.size()) {
      const std::size_t line_end = find_line_end(text_, line);
      if (line_starts_with_word(text_, line, "=end")) {
        end = line_end;
        break;
      }
      line = skip_line_end(text_, line_end);
    }
    add_span(spans_, begin, end);
    return end;
  }

  std::size_t code(std::size_t pos) {
    const char c = text_[pos];
    if (is_ascii_word_start(c)) {
      return word(pos);
    }
    if (c >= '0' && c <= '9') {
      std::size_t end = pos;
      while (end < text_.size() && (is_ascii_word_char(text_[end]) || text_[end] == '.')) {
        ++end;
      }
      last_ = Last::kValue;
      return end;
    }
    switch (c) {
      case '\n':
      case '\r':
        return line_end(pos);
      case ' ':
      case '\t':
      case '\f':
      case '\v':
        return pos + 1;
      case '#': {
        return lex::line_comment(spans_, text_, pos + 1);
      }
      case '\\':
        return escaped(pos);
      case '\'':
        last_ = Last::kValue;
        return lex::read_delimited(text_, pos + 1, '\'', '\'').next;
      case '"':
      case '`':
        return open_literal(pos + 1, c, false);
      case '/':
        if (operand_next(pos, pos + 1)) {
          // Where an operand must come ("x = /.../x") a regular expression may span lines;
          // where the '/' might divide, it ends at its line end at the latest.
          return open_literal(pos + 1, '/', true, last_ != Last::kOperator);
        }
        last_ = Last::kOperator;
        return pos + 1;
      case '%':
        return percent(pos);
      case '?':
        return question(pos);
      case '<':
        if (at(pos + 1) == '<') {
          return heredoc(pos);
        }
        last_ = Last::kOperator;
        return pos + 1;
      case '$':
        return global(pos);
      case '@': {
        std::size_t p = at(pos + 1) == '@' ? pos + 2 : pos + 1;
        last_ = Last::kValue;
        return std::max(p, lex::ascii_word_end(text_, p));
      }
      case ':':
        return symbol(pos);
      case '{':
        ++stack_.back().depth;
        last_ = Last::kOperator;
        return pos + 1;
      case '}':
        if (stack_.back().depth > 0) {
          --stack_.back().depth;
        } else if (stack_.back().frame == Frame::kHole) {
          pop();
        }
        last_ = Last::kValue;
        return pos + 1;
      case ')':
      case ']':
        last_ = Last::kValue;
        return pos + 1;
      default:
        last_ = Last::kOperator;
        return pos + 1;
    }
  }

  std::size_t line_end(std::size_t pos) {
    // A line end mostly ends a statement, and the next line starts with an operand.
    last_ = Last::kOperator;
    return lex::end_line(text_, pos, pending_);
  }

  // A name, with the '?' or '!' of a method name ("empty?", "save!").
  std::size_t word(std::size_t pos) {
    std::size_t end = lex::ascii_word_end(text_, pos);
    const std::string_view name = text_.substr(pos, end - pos);
    if ((at(end) == '?' || at(end) == '!') && at(end + 1) != '=') {
      ++end;
    }
    last_ = expects_operand(name) ? Last::kOperator : Last::kIdentifier;
    after_class_ = name == "class";
    return end;
  }

  std::size_t open_literal(std::size_t body, char open, bool regex, bool one_line = false) {
    stack_.push_back({Frame::kLiteral, open, lex::closing_delimiter(open), 0, regex, one_line});
    return body;
  }

  std::size_t literal(std::size_t pos) {
    Context& context = stack_.back();
    const char c = text_[pos];
    if (c == '\\') {
      return escaped(pos);
    }
    if (c == '#' && at(pos + 1) == '{') {
      stack_.push_back({Frame::kHole});
      last_ = Last::kOperator;
      return pos + 2;
    }
    if (context.one_line && is_line_end(c)) {
      pop();
      last_ = Last::kValue;
      return pos;
    }
    if (c == context.close) {
      if (context.depth > 0) {
        --context.depth;
        return pos + 1;
      }
      const bool regex = context.regex;
      pop();
      last_ = Last::kValue;
      std::size_t end = pos + 1;
      while (regex && end < text_.size() && is_ascii_word_char(text_[end])) {
        ++end;
      }
      return end;
    }
    if (c == context.open && context.open != context.close) {
      ++context.depth;
    }
    return pos + 1;
  }

  // %q(...) %w[...] %i{...} %s<...> read as they are; %Q %W %I %r %x and bare %(...) hold
  // "#{ }" holes. Any other character after '%' is the modulo operator.
  std::size_t percent(std::size_t pos) {
    std::size_t p = pos + 1;
    char kind = 'Q';
    if (std::string_view("qQwWiIrsx").find(at(p)) != std::string_view::npos) {
      kind = text_[p++];
    }
    const char open = at(p);
    const bool delimiter = p < text_.size() && !is_ascii_word_char(open) && !is_space(open) &&
                           !(p == pos + 1 && open == '=');
    if (!delimiter || !operand_next(pos, pos + 1)) {
      last_ = Last::kOperator;
      return pos + 1;
    }
    if (kind == 'q' || kind == 'w' || kind == 'i' || kind == 's') {
      last_ = Last::kValue;
      return lex::read_delimited(text_, p + 1, open, lex::closing_delimiter(open)).next;
    }
    return open_literal(p + 1, open, kind == 'r');
  }

  // "?a", "?#", "?\n" are character literals; after a value, '?' is the conditional.
  std::size_t question(std::size_t pos) {
    const char c = at(pos + 1);
    const bool character = pos + 1 < text_.size() && !is_space(c) &&
                           (c == '\\' || !is_ascii_word_char(at(pos + 2))) &&
                           operand_next(pos, pos + 1);
    if (!character) {
      last_ = Last::kOperator;
      return pos + 1;
    }
    last_ = Last::kValue;
    return c == '\\' ? std::min(pos + 3, text_.size()) : pos + 2;
  }

  // "$x", "$stdout", and the punctuation globals "$'", "$\"", "$/", "$~", ...
  std::size_t global(std::size_t pos) {
    last_ = Last::kValue;
    const char next = at(pos + 1);
    if (is_ascii_word_start(next)) {
      return lex::ascii_word_end(text_, pos + 1);
    }
    if (next == '\0' || next == '#' || is_space(next)) {
      return pos + 1;
    }
    return pos + 2;
  }

  // ":name", ":'text'", ":\"text #{x}\"", and "::".
  std::size_t symbol(std::size_t pos) {
    const char next = at(pos + 1);
    if (next == ':') {
      last_ = Last::kOperator;
      return pos + 2;
    }
    if (next == '"') {
      return open_literal(pos + 2, '"', false);
    }
    if (next == '\'') {
      last_ = Last::kValue;
      return lex::read_delimited(text_, pos + 2, '\'', '\'').next;
    }
    if (is_ascii_word_start(next)) {
      last_ = Last::kValue;
      return lex::ascii_word_end(text_, pos + 1);
    }
    // An operator's symbol (":/", ":%", ":<<", ":[]="), unless the ':' ends a label ("key:").
    constexpr std::string_view kOperatorChars = "+-*/%<>=!~^&|[]@";
    const bool label = pos > 0 && is_ascii_word_char(text_[pos - 1]);
    std::size_t end = pos + 1;
    while (!label && end < pos + 4 && end < text_.size() &&
           kOperatorChars.find(text_[end]) != std::string_view::npos) {
      ++end;
    }
    last_ = end > pos + 1 ? Last::kValue : Last::kOperator;
    return end;
  }

  // "<<~EOS", "<<-EOS", "<<EOS", "<<'EOS'", "<<\"EOS\"": the body starts on the next line
  // and the rest of this line is code. Otherwise "<<" appends or shifts.
  std::size_t heredoc(std::size_t pos) {
    std::size_t p = pos + 2;
    Heredoc::Indent indent = Heredoc::Indent::kNone;
    if (at(p) == '~' || at(p) == '-') {
      indent = Heredoc::Indent::kBlanks;
      ++p;
    }
    const char first = at(p);
    const bool quoted = first == '\'' || first == '"' || first == '`';
    if ((!quoted && !is_ascii_word_start(first)) || after_class_ || !operand_next(pos, p)) {
      last_ = Last::kOperator;
      return pos + 2;
    }
    std::size_t end;
    std::string word;
    if (quoted) {
      const auto quote = lex::read_literal(text_, p + 1, std::string_view(&first, 1), true, 0);
      word = std::string(text_.substr(p + 1, quote.body_end - p - 1));
      end = quote.next;
    } else {
      end = lex::ascii_word_end(text_, p);
      word = std::string(text_.substr(p, end - p));
    }
    pending_.push_back({std::move(word), indent});
    last_ = Last::kValue;
    return end;
  }

  Last last_ = Last::kOperator;
  // "class <<self" opens a singleton class, not a heredoc.
  bool after_class_ = false;
  std::vector<Heredoc> pending_;
};

}  // namespace

std::vector<Span> ruby_spans(std::string_view text) {
  return RubyLexer(text).run();
}

}  // namespace tool
