#include "tool/lex/comment_spans.h"
#include "tool/lex/cursor.h"
#include "tool/lex/language.h"
#include "tool/lex/lexing.h"

namespace tool {

using lex::add_span;
using lex::find_line_end;

namespace {

// A line ending in an odd number of backslashes goes on on the next line.
bool continues(std::string_view text, std::size_t line_end) {
  std::size_t backslashes = 0;
  while (backslashes < line_end && text[line_end - backslashes - 1] == '\\') {
    ++backslashes;
  }
  return backslashes % 2 == 1;
}

// A comment from the "#" at `hash` to its line's end, continued onto the next line by a
// backslash before the line end. Returns where lexing goes on.
std::size_t comment(std::string_view text, std::size_t hash, std::vector<Span>& spans) {
  std::size_t end = find_line_end(text, hash + 1);
  while (end < text.size() && continues(text, end)) {
    end = find_line_end(text, lex::skip_line_end(text, end));
  }
  add_span(spans, hash + 1, end);
  return end;
}

class MakeLexer : public lex::Cursor<MakeLexer> {
 public:
  explicit MakeLexer(std::string_view text) : Cursor(text) {}

 private:
  friend Cursor;

  // Reads the line at `pos`.
  std::size_t step(std::size_t pos) {
    const std::size_t end = find_line_end(text_, pos);
    const bool recipe = recipe_goes_on_ || text_[pos] == '\t';
    const std::size_t stop = recipe ? recipe_line(end, recipe_goes_on_) : makefile_line(end);
    recipe_goes_on_ = recipe && stop == end && continues(text_, end);
    if (!recipe_goes_on_) {
      quote_ = '\0';
    }
    return lex::skip_line_end(text_, stop);
  }

  // Make's own text: "#" starts a comment anywhere but after a backslash ("\#") and inside
  // a variable reference or function call, "$(...)" or "${...}". Quotes mean nothing here.
  std::size_t makefile_line(std::size_t end) {
    std::size_t references = 0;
    for (std::size_t at = pos_; at < end; ++at) {
      const char c = text_[at];
      if (c == '\\') {
        ++at;
      } else if (c == '$' && at + 1 < end && (text_[at + 1] == '(' || text_[at + 1] == '{')) {
        ++references;
        ++at;
      } else if ((c == '(' || c == '{') && references > 0) {
        ++references;
      } else if ((c == ')' || c == '}') && references > 0) {
        --references;
      } else if (c == '#' && references == 0) {
        return comment(text_, at, spans_);
      }
    }
    return end;
  }

  // A recipe line goes to the shell: "#" starts a comment where a word starts, and quoted
  // strings are text; a quote left open goes on in the recipe's continuation lines. The
  // prefixes "@", "-" and "+" are make's, not the shell's.
  std::size_t recipe_line(std::size_t end, bool continued) {
    std::size_t at = pos_;
    while (!continued && at < end &&
           (text_[at] == '\t' || text_[at] == ' ' || text_[at] == '@' || text_[at] == '-' ||
            text_[at] == '+')) {
      ++at;
    }
    const std::size_t start = at;
    for (; at < end; ++at) {
      const char c = text_[at];
      if (quote_ != '\0') {
        if (c == '\\' && quote_ == '"') {
          ++at;
        } else if (c == quote_) {
          quote_ = '\0';
        }
      } else if (c == '\\') {
        ++at;
      } else if (c == '\'' || c == '"') {
        quote_ = c;
      } else if (c == '#' && (at == start || lex::is_blank_or_command_operator(text_[at - 1]))) {
        return lex::line_comment(spans_, text_, at + 1);
      }
    }
    return end;
  }

  // Whether the line before was a recipe line that a backslash continues.
  bool recipe_goes_on_ = false;
  // The quote of a string still open at the end of a recipe line that goes on.
  char quote_ = '\0';
};

}  // namespace

// Outside recipes "#" starts a comment, as make reads it: not after a backslash, not inside
// "$( )", and a backslash at the line's end continues the comment. A recipe line (one that
// starts with a tab, or continues one) goes to the shell: there "#" starts a comment only
// where a word starts, and quoted strings are text.
std::vector<Span> make_spans(std::string_view text) {
  return MakeLexer(text).run();
}

}  // namespace tool
