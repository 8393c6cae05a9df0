/*
 * Collects the spans of comments in source text and reads over strings, so that comment markers
 * inside them do not count. A language's own loop moves pos_ and calls in here where a comment or
 * string starts. A string that meets a hole pushes its form on holes_ and hands control back to
 * that loop in the middle of the literal; end_of_hole, called on each byte of code, counts
 * brackets and resumes the string at the closing one. Comments inside a hole therefore land in
 * spans_ like those outside.
 */
#include "tool/lex/code_lexer.h"

#include <algorithm>

#include "tool/lex/lexing.h"

namespace tool::lex {

namespace {

struct StringEnd {
  // Where the string's text stops: at its close, at a hole, or where it was cut off.
  std::size_t body_end;
  // Where lexing goes on: after the close, or inside the hole.
  std::size_t next;
  // Tells the caller to push the form, as the string is not finished yet.
  bool hole;
};

// Whether `marker`, when the form has one, stands at `pos`.
bool present_at(std::string_view text, std::size_t pos, std::string_view marker) {
  return !marker.empty() && starts_with_at(text, pos, marker);
}

// The position after the blanks at `pos`.
std::size_t skip_blanks(std::string_view text, std::size_t pos) {
  while (pos < text.size() && lex::is_blank(text[pos])) {
    ++pos;
  }
  return pos;
}

// Whether the heredoc's close stands at `pos`, the start of one of its lines; returns the
// position after it or 0.
std::size_t heredoc_close(std::string_view text, std::size_t pos, const StringForm& form) {
  // 0 is free to mean "no close": present_at needs a marker that is not empty, so a match ends
  // past 0.
  const std::size_t label = skip_blanks(text, pos);
  if (!present_at(text, label, form.close)) {
    return 0;
  }
  const std::size_t after = label + form.close.size();
  if (form.close_alone_on_line) {
    const std::size_t rest = skip_blanks(text, after);
    // The position returned is right after the close, so the blanks behind it are left to the code
    // that follows.
    return rest >= text.size() || is_line_end(text[rest]) ? after : 0;
  }
  return after >= text.size() || !lex::is_word_byte(text[after]) ? after : 0;
}

// Reads a string body from `pos` to its close or its first hole. Holes are text when
// `holes_allowed` is false.
StringEnd scan_string(std::string_view text, std::size_t pos, const StringForm& form,
                      bool at_line_start, bool holes_allowed) {
  while (pos < text.size()) {
    if (form.close_at_line_start && at_line_start) {
      if (const std::size_t after = heredoc_close(text, pos, form); after != 0) {
        return {pos, after, false};
      }
      // Only the start of a line is tested, so a label that comes after other text does not end
      // the heredoc.
      at_line_start = false;
    }
    const char c = text[pos];
    if (is_line_end(c)) {
      if (form.one_line) {
        // The line end is not consumed; the caller's loop meets it as code.
        return {pos, pos, false};
      }
      pos = skip_line_end(text, pos);
      at_line_start = true;
      continue;
    }
    // Literals go before holes and closes: with close "\"" and literal "\"\"", the body a""b" runs
    // over the pair and ends at the last quote.
    if (const auto literal =
            std::find_if(form.literals.begin(), form.literals.end(),
                         [&](std::string_view word) { return present_at(text, pos, word); });
        literal != form.literals.end()) {
      pos += literal->size();
      continue;
    }
    if (holes_allowed) {
      for (const std::string_view hole : form.holes) {
        if (present_at(text, pos, hole)) {
          return {pos, pos + hole.size(), true};
        }
      }
    }
    if (present_at(text, pos, form.escape)) {
      const std::size_t after = pos + form.escape.size();
      if (after >= text.size()) {
        return {text.size(), text.size(), false};
      }
      // With holes not allowed, the same two bytes fall through to the plain escape below and stay
      // text.
      if (holes_allowed && form.hole_after_escape != 0 && text[after] == form.hole_after_escape) {
        return {pos, after + 1, true};
      }
      // An escaped line end is skipped here, before the one_line test can see it, so such a string
      // goes on to the next line.
      pos = is_line_end(text[after]) ? skip_line_end(text, after) : after + 1;
      continue;
    }
    if (!form.close_at_line_start && present_at(text, pos, form.close)) {
      std::size_t end = pos + form.close.size();
      // For """a"""" the close is found at the first of the four quotes; `end` moves on by one, so
      // that first quote becomes text and the last three are the close.
      if (form.longest_close) {
        while (end < text.size() && text[end] == form.close.front()) {
          ++end;
        }
      }
      return {end - form.close.size(), end, false};
    }
    ++pos;
  }
  return {text.size(), text.size(), false};
}

}  // namespace

// The view returned points into the static rows, so a StringForm can keep it. The byte after the
// prefix picks the row: "\"" with '#' and 2 gives "\"##". With no matching row the prefix itself
// comes back, still a view of the caller's bytes.
std::string_view repeated(std::string_view prefix, char byte, std::size_t count) {
  // One row per delimiter the lexers repeat, each long enough for kMaxRepeat bytes.
  static constexpr std::string_view kRows[] = {
      "\"################################", "\"\"\"################################",
      "\\################################", "/################################",
      "{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{",
  };
  for (const std::string_view row : kRows) {
    if (row.starts_with(prefix) && row.size() > prefix.size() && row[prefix.size()] == byte) {
      return row.substr(0, prefix.size() + std::min(count, kMaxRepeat));
    }
  }
  return prefix;
}

char CodeLexer::previous_visible() const {
  // advance and jump do not check bounds, so pos_ may lie past the end.
  std::size_t pos = std::min(pos_, text_.size());
  while (pos > 0) {
    const char c = text_[pos - 1];
    if (!lex::is_blank(c) && !is_line_end(c)) {
      return c;
    }
    --pos;
  }
  return '\0';
}

void CodeLexer::line_comment(std::size_t body) {
  const std::size_t end = find_line_end(text_, body);
  comment(body, end, end);
}

Literal CodeLexer::block_end(std::size_t body, std::string_view close,
                             std::string_view open) const {
  std::size_t depth = 1;
  std::size_t pos = body;
  while (pos < text_.size()) {
    if (present_at(text_, pos, close)) {
      if (--depth == 0) {
        return {pos, pos + close.size()};
      }
      pos += close.size();
    } else if (present_at(text_, pos, open)) {
      ++depth;
      pos += open.size();
    } else {
      ++pos;
    }
  }
  return {text_.size(), text_.size()};
}

void CodeLexer::block_comment(std::size_t body, std::string_view close, std::string_view open) {
  const Literal end = block_end(body, close, open);
  comment(body, end.body_end, end.next);
}

void CodeLexer::skip_block(std::size_t body, std::string_view close, std::string_view open) {
  pos_ = block_end(body, close, open).next;
}

void CodeLexer::comment(std::size_t body, std::size_t end, std::size_t next) {
  add_span(spans_, body, end);
  pos_ = next;
}

void CodeLexer::string(std::size_t body, const StringForm& form, bool at_line_start) {
  // With kMaxHoles holes open, further ones are read as text, which keeps hole_count_ within
  // holes_.
  const StringEnd end = scan_string(text_, body, form, at_line_start, hole_count_ < kMaxHoles);
  if (end.hole) {
    holes_[hole_count_++] = Hole{form, 0};
  }
  pos_ = end.next;
}

bool CodeLexer::end_of_hole() {
  if (hole_count_ == 0 || done()) {
    return false;
  }
  Hole& hole = holes_[hole_count_ - 1];
  const char c = text_[pos_];
  // Nested brackets change only the depth and return false, so the loop still handles them as
  // code. In f({x})} the inner pair takes the depth to 1 and back to 0, and the last bracket ends
  // the hole.
  if (c == hole.form.hole_open) {
    ++hole.depth;
    return false;
  }
  if (c != hole.form.hole_close) {
    return false;
  }
  if (hole.depth > 0) {
    --hole.depth;
    return false;
  }
  // Copied before the pop, because string() may push the literal's next hole into this same slot.
  const StringForm form = hole.form;
  --hole_count_;
  std::size_t body = pos_ + 1;
  // After "{{x" with one extra closer, both brackets of "}}" are passed; if the second is missing,
  // the string resumes after the first.
  for (std::size_t i = 0;
       i < form.extra_hole_closers && body < text_.size() && text_[body] == form.hole_close; ++i) {
    ++body;
  }
  string(body, form);
  return true;
}

}  // namespace tool::lex
