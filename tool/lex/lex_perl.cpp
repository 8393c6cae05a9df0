#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "tool/lex/cursor.h"
#include "tool/lex/language.h"
#include "tool/lex/lexing.h"
#include "tool/lex/script_lexing.h"

// Perl: '#' comments and POD ("=head1" ... "=cut"), which is documentation and counts;
// after "__END__" or "__DATA__" only POD counts. Strings, quote-like operators with any
// delimiter (q qq qw qx m qr s tr y), regular expressions, heredocs and format pictures
// are never comments; the replacement of "s{...}{...}e" is code, with comments of its own.
namespace tool {

using lex::add_span;
using lex::find_line_end;
using lex::Heredoc;
using lex::is_ascii_word_char;
using lex::is_ascii_word_start;
using lex::is_blank;
using lex::is_line_end;
using lex::is_space;
using lex::read_literal;
using lex::skip_line_end;

namespace {

bool is_line_start(std::string_view text, std::size_t pos) {
  return pos == 0 || is_line_end(text[pos - 1]);
}

// "=head1", "=pod", "=begin", ...: a POD command at a line start.
bool starts_pod(std::string_view text, std::size_t line) {
  return line + 1 < text.size() && text[line] == '=' && is_ascii_word_start(text[line + 1]);
}

// Words after which a '/' starts a regular expression, not a division.
bool expects_operand(std::string_view word) {
  static constexpr std::array<std::string_view, 22> kWords = {
      "and", "cmp", "eq",     "ge",    "grep",   "gt",    "if",   "le",    "lt", "map", "ne",
      "not", "or",  "return", "split", "unless", "until", "when", "while", "x",  "xor", "elsif"};
  return std::find(kWords.begin(), kWords.end(), word) != kWords.end();
}

// The names of punctuation variables that quote or end a statement elsewhere.
bool punctuation_glob(char c) {
  return c == '"' || c == '\'' || c == '`' || c == ',' || c == ';' || c == '/' || c == '\\';
}

// How many delimited parts a quote-like operator takes: 0 when the word is none.
int quote_parts(std::string_view word) {
  if (word == "q" || word == "qq" || word == "qw" || word == "qx" || word == "m" || word == "qr") {
    return 1;
  }
  if (word == "s" || word == "tr" || word == "y") {
    return 2;
  }
  return 0;
}

// How deep substitutions whose replacement is code ("s{...}{ s{...}{...}e }e") are read as
// code: each level reads its replacement's text once more, so the bound keeps lexing linear.
constexpr int kMaxCodeReplacementDepth = 4;

class PerlLexer : public lex::Cursor<PerlLexer> {
 public:
  explicit PerlLexer(std::string_view text, int depth = 0) : Cursor(text), depth_(depth) {}

 private:
  friend Cursor;

  std::size_t step(std::size_t pos) {
    if (is_line_start(text_, pos)) {
      if (starts_pod(text_, pos)) {
        return pod(pos);
      }
      if (ends_code(pos)) {
        data(pos);
        return text_.size();
      }
    }
    return code(pos);
  }

  // "__END__" or "__DATA__" alone at a line start: what follows is data.
  bool ends_code(std::size_t line) const {
    for (const std::string_view marker : {"__END__", "__DATA__"}) {
      if (text_.compare(line, marker.size(), marker) == 0 &&
          !is_ascii_word_char(at(line + marker.size()))) {
        return true;
      }
    }
    return false;
  }

  bool is_cut(std::size_t line) const {
    return text_.compare(line, 4, "=cut") == 0 && !is_ascii_word_char(at(line + 4));
  }

  // A POD block from its command line to the end of its "=cut" line, or of the text.
  std::size_t pod(std::size_t begin) {
    std::size_t line = skip_line_end(text_, find_line_end(text_, begin));
    std::size_t end = text_.size();
    if (is_cut(begin)) {
      // A stray "=cut" is a block of its own.
      end = find_line_end(text_, begin);
      line = text_.size();
    }
    while (line < text_.size()) {
      const std::size_t line_end = find_line_end(text_, line);
      if (is_cut(line)) {
        end = line_end;
        break;
      }
      line = skip_line_end(text_, line_end);
    }
    add_span(spans_, begin, end);
    return end;
  }

  // After the end of the code, only POD blocks count.
  void data(std::size_t line) {
    while (line < text_.size()) {
      if (starts_pod(text_, line)) {
        line = pod(line);
      }
      line = skip_line_end(text_, find_line_end(text_, line));
    }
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
      term_ = true;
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
      case '\'':
      case '"':
      case '`':
        term_ = true;
        return lex::read_delimited(text_, pos + 1, c, c).next;
      case '$':
        return scalar(pos);
      case '@':
      case '%':
      case '&':
      case '*':
        if (is_ascii_word_start(at(pos + 1))) {
          term_ = true;
          return name_end(pos + 1);
        }
        if (c == '*' && !term_ && punctuation_glob(at(pos + 1))) {
          // The glob of a punctuation variable: *" and *, in "*LIST_SEPARATOR = *\"".
          term_ = true;
          return pos + 2;
        }
        term_ = false;
        return pos + 1;
      case '/':
        if (term_) {
          // A division, or the defined-or "//".
          term_ = false;
          return at(pos + 1) == '/' ? pos + 2 : pos + 1;
        }
        // With the /x flag a regular expression spans lines, comments and all. Its flags
        // ("/s", "/y") are part of it, never a quote-like operator.
        term_ = true;
        return flags_end(read_literal(text_, pos + 1, "/", false).next);
      case '<':
        if (at(pos + 1) == '<') {
          return heredoc(pos);
        }
        term_ = false;
        return pos + 1;
      case ')':
      case ']':
      case '}':
        term_ = true;
        return pos + 1;
      default:
        term_ = false;
        return pos + 1;
    }
  }

  std::size_t line_end(std::size_t pos) { return lex::end_line(text_, pos, pending_); }

  // An identifier with its package ("File::Temp::tempfile").
  std::size_t name_end(std::size_t pos) const {
    std::size_t end = lex::ascii_word_end(text_, pos);
    while (at(end) == ':' && at(end + 1) == ':' && is_ascii_word_start(at(end + 2))) {
      end = lex::ascii_word_end(text_, end + 2);
    }
    return end;
  }

  // "$x", "$#array", "$#{expr}", "$#$ref", and the punctuation variables "$'", "$\"", "$/".
  std::size_t scalar(std::size_t pos) {
    term_ = true;
    const char next = at(pos + 1);
    if (is_ascii_word_start(next)) {
      return name_end(pos + 1);
    }
    if (next == '#') {
      return is_ascii_word_start(at(pos + 2)) ? name_end(pos + 2) : pos + 2;
    }
    if (next == '{' || next == '$' || next == '\0' || is_space(next)) {
      return pos + 1;
    }
    return pos + 2;
  }

  std::size_t word(std::size_t pos) {
    const std::size_t end = name_end(pos);
    const std::string_view name = text_.substr(pos, end - pos);
    // "->s(...)" is a method, "-s $file" a file test, "Foo::y" a name.
    const char before = pos > 0 ? text_[pos - 1] : '\0';
    const bool qualified =
        before == '-' || before == ':' || (before == '>' && pos > 1 && text_[pos - 2] == '-');
    if (const int parts = quote_parts(name); parts > 0 && !qualified) {
      if (const std::size_t after = quote_like(end, parts, name == "s"); after != end) {
        term_ = true;
        return after;
      }
    }
    if (name == "format") {
      if (const std::size_t after = format(end); after != end) {
        return after;
      }
    }
    term_ = !expects_operand(name);
    return end;
  }

  // The delimited parts of a quote-like operator whose name ends at `pos`, and its flags;
  // `pos` itself when the word is no operator here ("q => 1", "$h{s}"). A substitution's
  // replacement is code under the /e flag.
  std::size_t quote_like(std::size_t pos, int parts, bool substitution) {
    std::size_t p = pos;
    while (p < text_.size() && is_space(text_[p])) {
      ++p;
    }
    if (p >= text_.size()) {
      return pos;
    }
    const char open = text_[p];
    const char next = at(p + 1);
    // After a blank, '#' starts a comment; a word character, a closing bracket or ';'
    // means the word is a name; "=>" quotes it as a hash key. A ',' is a delimiter:
    // "m,^/usr,".
    if ((open == '#' && p != pos) || is_ascii_word_char(open) || open == ';' || open == ')' ||
        open == ']' || open == '}' || open == '>' ||
        (open == '=' && (next == '>' || next == '=' || next == '~'))) {
      return pos;
    }
    const char close = lex::closing_delimiter(open);
    const std::size_t end = lex::read_delimited(text_, p + 1, open, close).next;
    if (parts == 1) {
      return flags_end(end);
    }
    const Part replacement =
        open == close ? Part{end, lex::read_delimited(text_, end, open, close)} : second_part(end);
    const std::size_t after = flags_end(replacement.literal.next);
    const std::string_view flags =
        text_.substr(replacement.literal.next, after - replacement.literal.next);
    if (substitution && flags.find('e') != std::string_view::npos &&
        replacement.literal.next > replacement.literal.body_end &&
        depth_ < kMaxCodeReplacementDepth) {
      code_inside(replacement.begin, replacement.literal.body_end);
    }
    return after;
  }

  // Lexes [begin, end) as a program of its own.
  void code_inside(std::size_t begin, std::size_t end) {
    for (const Span& span : PerlLexer(text_.substr(begin, end - begin), depth_ + 1).run()) {
      add_span(spans_, begin + span.begin, begin + span.end);
    }
  }

  std::size_t flags_end(std::size_t pos) const {
    while (pos < text_.size() && is_ascii_word_char(text_[pos])) {
      ++pos;
    }
    return pos;
  }

  // The second delimited part of an operator: where its body starts, and the literal.
  struct Part {
    std::size_t begin = 0;
    lex::Literal literal;
  };

  // s{...}{...}, s{...} /.../, s(...)  # note
  //                                     [...]
  Part second_part(std::size_t pos) {
    while (pos < text_.size()) {
      if (is_space(text_[pos])) {
        ++pos;
      } else if (text_[pos] == '#') {
        pos = lex::line_comment(spans_, text_, pos + 1);
      } else {
        const char open = text_[pos];
        return {pos + 1, lex::read_delimited(text_, pos + 1, open, lex::closing_delimiter(open))};
      }
    }
    return {pos, {pos, pos}};
  }

  // "<<EOF", "<<~EOF", "<<\"EOF\"", "<< 'EOF'", "<<`EOF`"; anything else is a shift.
  std::size_t heredoc(std::size_t pos) {
    std::size_t p = pos + 2;
    Heredoc::Indent indent = Heredoc::Indent::kNone;
    if (at(p) == '~') {
      indent = Heredoc::Indent::kBlanks;
      ++p;
    }
    if (is_ascii_word_start(at(p))) {
      const std::size_t end = lex::ascii_word_end(text_, p);
      pending_.push_back({std::string(text_.substr(p, end - p)), indent});
      term_ = true;
      return end;
    }
    while (is_blank(at(p))) {
      ++p;
    }
    const char quote = at(p);
    if (quote != '"' && quote != '\'' && quote != '`') {
      term_ = false;
      return pos + 2;
    }
    const auto word = read_literal(text_, p + 1, std::string_view(&quote, 1), true, 0);
    pending_.push_back({std::string(text_.substr(p + 1, word.body_end - p - 1)), indent});
    term_ = true;
    return word.next;
  }

  // "format NAME =" ends its line, and the pictures ("@###.##") run to a line that is ".".
  std::size_t format(std::size_t pos) {
    const std::size_t line_end = find_line_end(text_, pos);
    std::size_t p = pos;
    while (p < line_end &&
           (is_blank(text_[p]) || is_ascii_word_char(text_[p]) || text_[p] == ':')) {
      ++p;
    }
    if (p >= line_end || text_[p] != '=') {
      return pos;
    }
    for (++p; p < line_end; ++p) {
      if (!is_blank(text_[p])) {
        return pos;
      }
    }
    std::size_t line = skip_line_end(text_, line_end);
    while (line < text_.size()) {
      const std::size_t end = find_line_end(text_, line);
      const bool last = text_.substr(line, end - line) == ".";
      line = skip_line_end(text_, end);
      if (last) {
        break;
      }
    }
    term_ = false;
    return line;
  }

  // How many replacements of s///e this text lies in.
  int depth_ = 0;
  // Whether the last token was a value, after which '/' divides.
  bool term_ = false;
  std::vector<Heredoc> pending_;
};

}  // namespace

std::vector<Span> perl_spans(std::string_view text) {
  return PerlLexer(text).run();
}

}  // namespace tool
