/*
 * Looks up the language's table row and runs its lexer over the text.
 */
#include "tool/lex/comment_spans.h"

#include "tool/lex/language.h"

namespace tool {

std::vector<Span> comment_spans(Language language, std::string_view text) {
  return language_row(language).lexer(text);
}

}  // namespace tool
