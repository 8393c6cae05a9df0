/*
 * Finds the spans where tags count by driving a CodeLexer with a table of forms. read_forms runs
 * to the next byte that could matter, lets the lexer end a hole of code there, then tries the
 * forms in table order. The first that opens moves the lexer on, through read_form or its own skip
 * or read function.
 */
#include "tool/lex/forms.h"

#include <array>

namespace tool::lex {

namespace {

// The bytes where a form may open, or a hole of code may end; the engine skips the others in
// a tight loop, since most of a file is neither.
std::array<bool, 256> bytes_that_matter(std::span<const Form> forms) {
  std::array<bool, 256> table{};
  const auto mark = [&](char c) { table[static_cast<unsigned char>(c)] = true; };
  for (const Form& form : forms) {
    mark(form.mark.front());
    // Both brackets matter: an opening one inside a hole nests, and has to be counted before a
    // closing one can end the hole.
    if (!form.string.holes[0].empty() || form.string.hole_after_escape != 0 || form.opens_holes) {
      mark(form.string.hole_open);
      mark(form.string.hole_close);
    }
  }
  return table;
}

// Where the line that starts at `body` ends when a backslash right before a line end carries
// it on to the next line.
std::size_t spliced_line_end(std::string_view text, std::size_t body) {
  std::size_t end = find_line_end(text, body);
  // The test against `body` keeps a backslash that belongs to the mark from carrying an empty
  // comment on.
  while (end < text.size() && end > body && text[end - 1] == '\\') {
    end = find_line_end(text, skip_line_end(text, end));
  }
  return end;
}

void read_form(CodeLexer& lexer, const Form& form) {
  const std::size_t body = lexer.pos() + form.mark.size();
  switch (form.kind) {
    case FormKind::kLineComment:
      if (form.spliced) {
        const std::size_t end = spliced_line_end(lexer.text(), body);
        lexer.comment(body, end, end);
      } else {
        lexer.line_comment(body);
      }
      return;
    case FormKind::kBlockComment:
      lexer.block_comment(body, form.close, form.nests ? form.mark : std::string_view{});
      return;
    case FormKind::kSkippedBlock:
      lexer.skip_block(body, form.close, form.nests ? form.mark : std::string_view{});
      return;
    case FormKind::kString:
      lexer.string(body, form.string);
      return;
    case FormKind::kQuoteIfClosed: {
      const char escape = form.string.escape.empty() ? '\0' : form.string.escape.front();
      const Literal literal = read_literal(lexer.text(), body, form.string.close, true, escape);
      // `next` past `body_end` means that a close was found; otherwise only the mark is passed,
      // and what follows it is read as code.
      lexer.jump(literal.next > literal.body_end ? literal.next : body);
      return;
    }
    case FormKind::kTextToLineEnd:
      lexer.jump(find_line_end(lexer.text(), lexer.pos()));
      return;
    case FormKind::kSkip:
    case FormKind::kRead:
      // read_forms calls these itself, to learn whether the form opens at all.
      return;
  }
}

}  // namespace

std::vector<Span> read_forms(std::string_view text, std::span<const Form> forms, Reader start) {
  const std::array<bool, 256> matters = bytes_that_matter(forms);
  CodeLexer lexer(text);
  if (start != nullptr) {
    start(lexer);
  }
  while (!lexer.done()) {
    std::size_t pos = lexer.pos();
    while (pos < text.size() && !matters[static_cast<unsigned char>(text[pos])]) {
      ++pos;
    }
    lexer.jump(pos);
    if (lexer.done() || lexer.end_of_hole()) {
      continue;
    }
    bool opened = false;
    for (const Form& form : forms) {
      // The first form that opens wins, so a longer mark must stand before a shorter one that
      // begins it: with "\"" ahead of "\"\"\"", the longer form would never be tried.
      if (!lexer.looking_at(form.mark) || (form.rule != nullptr && !form.rule(text, pos))) {
        continue;
      }
      if (form.kind == FormKind::kSkip) {
        const std::size_t end = form.skip(text, pos);
        if (end == pos) {
          continue;
        }
        lexer.jump(end);
      } else if (form.kind == FormKind::kRead) {
        // A reader that declines must leave the lexer where it was: later forms match their marks
        // at its position, but their rules get `pos`.
        if (!form.read(lexer)) {
          continue;
        }
      } else {
        read_form(lexer, form);
      }
      opened = true;
      break;
    }
    // Without this step, a byte that matters but opens nothing would be met again forever.
    if (!opened) {
      lexer.advance();
    }
  }
  return lexer.take_spans();
}

bool at_word_start(std::string_view text, std::size_t pos) {
  return pos == 0 || !is_word_byte(text[pos - 1]);
}

bool at_identifier_start(std::string_view text, std::size_t pos) {
  return pos == 0 || !is_word_or_dollar_byte(text[pos - 1]);
}

// Returning `mark` unchanged tells read_forms that the form did not open, so the next one is
// tried.
std::size_t interpreter_line_end(std::string_view text, std::size_t mark) {
  return mark == 0 ? skip_interpreter_line(text) : mark;
}

std::size_t escape_end(std::string_view text, std::size_t backslash) {
  return std::min(backslash + 2, text.size());
}

}  // namespace tool::lex
