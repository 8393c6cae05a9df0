#include <cctype>

#include "tool/lex/comment_spans.h"
#include "tool/lex/hole_lexer.h"
#include "tool/lex/language.h"
#include "tool/lex/lexing.h"

namespace tool {

namespace {

// Letters, digits, "_", "?", "!" and multi-byte UTF-8: the bytes of a name or an atom.
bool is_name_char(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return std::isalnum(byte) != 0 || c == '_' || c == '?' || c == '!' || byte >= 0x80;
}

// The closing delimiter of a sigil opened by `open`, or nothing for a character that
// opens no sigil.
std::string_view sigil_close(char open) {
  switch (open) {
    case '(':
      return ")";
    case '[':
      return "]";
    case '{':
      return "}";
    case '<':
      return ">";
    case '/':
      return "/";
    case '|':
      return "|";
    case '"':
      return "\"";
    case '\'':
      return "'";
    default:
      return {};
  }
}

// Strings' "#{ }" holes hold code.
class ElixirLexer : public lex::HoleLexer<ElixirLexer> {
 public:
  explicit ElixirLexer(std::string_view text) : HoleLexer(text, "#{", '}') {}

 private:
  friend HoleLexer;

  void code() {
    const char c = text_[pos_];
    if (c == '#') {
      pos_ = lex::line_comment(spans_, text_, pos_ + 1);
    } else if (c == '"' || c == '\'') {
      const bool heredoc = text_.compare(pos_, 3, c == '"' ? "\"\"\"" : "'''") == 0;
      const std::size_t length = heredoc ? 3 : 1;
      open_string(text_.substr(pos_, length), true, pos_ + length);
    } else if (c == '?' && (pos_ == 0 || !is_name_char(text_[pos_ - 1]))) {
      // A character literal: ?# is the code of '#', ?\n of a newline.
      pos_ += pos_ + 1 < text_.size() && text_[pos_ + 1] == '\\' ? std::size_t{3} : std::size_t{2};
    } else if (c == '~') {
      sigil();
    } else {
      other_code();
    }
  }

  // ~s(...), ~r/.../i, ~S"""...""": a lower-case sigil interpolates, an upper-case one
  // (whose name may be several letters) does not.
  void sigil() {
    std::size_t at = pos_ + 1;
    const bool lower = at < text_.size() && std::islower(static_cast<unsigned char>(text_[at]));
    while (at < text_.size() && std::isalpha(static_cast<unsigned char>(text_[at]))) {
      ++at;
    }
    if (at == pos_ + 1 || at >= text_.size() || sigil_close(text_[at]).empty()) {
      ++pos_;
      return;
    }
    const char open = text_[at];
    const bool heredoc =
        (open == '"' || open == '\'') && text_.compare(at, 3, open == '"' ? "\"\"\"" : "'''") == 0;
    const std::string_view close = heredoc ? text_.substr(at, 3) : sigil_close(open);
    open_string(close, lower, at + (heredoc ? 3 : 1));
  }
};

}  // namespace

// "#" comments, also inside a string's "#{ }" hole, which holds code. Strings "...",
// charlists '...', heredocs (""" and ''', @doc and @moduledoc included) and sigils with any
// delimiter are text and may span lines; ?# is a character literal.
std::vector<Span> elixir_spans(std::string_view text) {
  return ElixirLexer(text).run();
}

}  // namespace tool
