#include "tool/lex/code_lexer.h"
#include "tool/lex/forms.h"
#include "tool/lex/language.h"

namespace tool {

using lex::CodeLexer;
using lex::Form;
using lex::FormKind;
using lex::StringForm;

namespace {

// Templates: "${ }" interpolates and "%{ }" directs, "$${" and "%%{" are text.
constexpr StringForm kTemplate{.close = "\"",
                               .escape = "\\",
                               .holes = {"${", "%{"},
                               .literals = {"$${", "%%{"},
                               .one_line = true};

// Reads <<EOT and <<-EOT heredocs, templates too: they end at a line holding only the label.
bool heredoc(CodeLexer& lexer) {
  const std::string_view text = lexer.text();
  std::size_t label = lexer.pos() + 2;
  if (label < text.size() && text[label] == '-') {
    ++label;
  }
  std::size_t label_end = label;
  while (label_end < text.size() && lex::is_word_byte(text[label_end])) {
    ++label_end;
  }
  // The label must be non-empty and touch its line end: "<< x" or "<<EOT" at the end of the text
  // gives false, with the lexer not moved.
  if (label_end == label || label_end >= text.size() || !lex::is_line_end(text[label_end])) {
    return false;
  }
  // No escape is set here, unlike in kTemplate: a backslash in a heredoc is plain text.
  lexer.string(lex::skip_line_end(text, label_end),
               StringForm{.close = text.substr(label, label_end - label),
                          .holes = kTemplate.holes,
                          .literals = kTemplate.literals,
                          .close_at_line_start = true,
                          .close_alone_on_line = true},
               true);
  return true;
}

}  // namespace

// "#", "//" and "/* */" comments; templates and heredocs hold "${ }" and "%{ }" holes of code.
std::vector<Span> terraform_spans(std::string_view text) {
  static constexpr Form kForms[] = {
      {.mark = "#", .kind = FormKind::kLineComment},
      lex::kSlashLineComment,
      lex::kSlashBlockComment,
      {.mark = "\"", .kind = FormKind::kString, .string = kTemplate},
      {.mark = "<<", .kind = FormKind::kRead, .read = heredoc, .opens_holes = true},
  };
  return lex::read_forms(text, kForms);
}

}  // namespace tool
