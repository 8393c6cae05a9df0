/*
 * Collects the comment spans of Terraform text in one forward pass: the loop picks a reader by the
 * current character, and strings are read whole as templates so that a "#" in their text starts no
 * comment. Quoted strings and heredocs share the same hole and literal markers.
 */
#include "tool/lex/code_lexer.h"
#include "tool/lex/language.h"

namespace tool {

using lex::CodeLexer;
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

std::vector<Span> terraform_spans(std::string_view text) {
  CodeLexer lexer(text);
  while (!lexer.done()) {
    if (lexer.end_of_hole()) {
      continue;
    }
    const char c = lexer.at();
    if (c == '#') {
      lexer.line_comment(lexer.pos() + 1);
    } else if (c == '/' && lexer.at(1) == '/') {
      lexer.line_comment(lexer.pos() + 2);
    } else if (c == '/' && lexer.at(1) == '*') {
      lexer.block_comment(lexer.pos() + 2, "*/");
    } else if (c == '"') {
      lexer.string(lexer.pos() + 1, kTemplate);
    } else if (!(c == '<' && lexer.at(1) == '<' && heredoc(lexer))) {
      // Reached also when heredoc() refuses, so a stray "<<" is passed one character at a time.
      lexer.advance();
    }
  }
  return lexer.take_spans();
}

}  // namespace tool
