#include "tool/lex/code_lexer.h"
#include "tool/lex/language.h"

// Java and the languages that grew beside it on the same virtual machine.
namespace tool {

using lex::CodeLexer;
using lex::StringForm;

namespace {

constexpr StringForm kJavaString{.close = "\"", .escape = "\\", .one_line = true};
constexpr StringForm kJavaTextBlock{.close = R"(""")", .escape = "\\"};
constexpr StringForm kCharLiteral{.close = "'", .escape = "\\", .one_line = true};

constexpr StringForm kKotlinString{
    .close = "\"", .escape = "\\", .holes = {"${"}, .one_line = true};
// Raw strings have no escapes; a run of quotes ends at its last three.
constexpr StringForm kKotlinRawString{.close = R"(""")", .holes = {"${"}, .longest_close = true};

constexpr StringForm kScalaString = kJavaString;
constexpr StringForm kScalaRawString{.close = R"(""")", .longest_close = true};
// s"..", f"..", raw"..": "$$" is a dollar and "$\"" a quote.
constexpr StringForm kScalaInterpolated{
    .close = "\"", .escape = "\\", .holes = {"${"}, .literals = {"$$", "$\""}, .one_line = true};
constexpr StringForm kScalaInterpolatedRaw{
    .close = R"(""")", .holes = {"${"}, .literals = {"$$"}, .longest_close = true};

constexpr StringForm kGroovySingle{.close = "'", .escape = "\\", .one_line = true};
constexpr StringForm kGroovyDouble{
    .close = "\"", .escape = "\\", .holes = {"${"}, .one_line = true};
constexpr StringForm kGroovyTripleSingle{.close = "'''", .escape = "\\"};
constexpr StringForm kGroovyTripleDouble{.close = R"(""")", .escape = "\\", .holes = {"${"}};
// /pattern/: only "\/" escapes, so regular expressions keep their backslashes.
constexpr StringForm kGroovySlashy{.close = "/", .holes = {"${"}, .literals = {"\\/"}};
// $/pattern/$: "$$" and "$/" escape.
constexpr StringForm kGroovyDollarSlashy{.close = "/$", .holes = {"${"}, .literals = {"$$", "$/"}};

// Reads a comment at the current position, if one starts there.
bool comment(CodeLexer& lexer, bool nested) {
  if (lexer.at() != '/') {
    return false;
  }
  if (lexer.at(1) == '/') {
    lexer.line_comment(lexer.pos() + 2);
    return true;
  }
  if (lexer.at(1) == '*') {
    lexer.block_comment(lexer.pos() + 2, "*/", nested ? "/*" : "");
    return true;
  }
  return false;
}

// A "/" after a value divides; anywhere else it opens a pattern. Keywords such as
// "return" before a pattern are not told apart: the "/" then reads as division.
bool value_before(char previous) {
  return lex::is_word_byte(previous) || previous == ')' || previous == ']' || previous == '}' ||
         previous == '"' || previous == '\'';
}

// 'a', '\n', '\u0041', 'é' are characters; 'sym is a symbol, '{ and '[ quote code and types.
void scala_apostrophe(CodeLexer& lexer) {
  const std::size_t body = lexer.pos() + 1;
  if (lexer.at(1) == '\\') {
    lexer.string(body, kCharLiteral);
    return;
  }
  // One character, of up to four bytes in UTF-8, then the closing apostrophe.
  const auto lead = static_cast<unsigned char>(lexer.at(1));
  const std::size_t width = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (lead != 0 && lexer.at(1) != '\'' && !lex::is_line_end(lexer.at(1)) &&
      lexer.at(1 + width) == '\'') {
    lexer.jump(body + width + 1);
    return;
  }
  lexer.advance();
}

}  // namespace

std::vector<Span> java_spans(std::string_view text) {
  CodeLexer lexer(text);
  while (!lexer.done()) {
    if (comment(lexer, false)) {
      continue;
    }
    if (lexer.looking_at(R"(""")")) {
      lexer.string(lexer.pos() + 3, kJavaTextBlock);
    } else if (lexer.at() == '"') {
      lexer.string(lexer.pos() + 1, kJavaString);
    } else if (lexer.at() == '\'') {
      lexer.string(lexer.pos() + 1, kCharLiteral);
    } else {
      lexer.advance();
    }
  }
  return lexer.take_spans();
}

std::vector<Span> kotlin_spans(std::string_view text) {
  CodeLexer lexer(text);
  while (!lexer.done()) {
    if (lexer.end_of_hole() || comment(lexer, true)) {
      continue;
    }
    if (lexer.looking_at(R"(""")")) {
      lexer.string(lexer.pos() + 3, kKotlinRawString);
    } else if (lexer.at() == '"') {
      lexer.string(lexer.pos() + 1, kKotlinString);
    } else if (lexer.at() == '\'') {
      lexer.string(lexer.pos() + 1, kCharLiteral);
    } else if (lexer.at() == '`') {
      lexer.string(lexer.pos() + 1, lex::kBacktickName);
    } else {
      lexer.advance();
    }
  }
  return lexer.take_spans();
}

std::vector<Span> scala_spans(std::string_view text) {
  CodeLexer lexer(text);
  while (!lexer.done()) {
    if (lexer.end_of_hole() || comment(lexer, true)) {
      continue;
    }
    // An identifier right before the quote makes the string interpolated.
    const bool interpolated = lexer.pos() > 0 && lex::is_word_byte(text[lexer.pos() - 1]);
    if (lexer.looking_at(R"(""")")) {
      lexer.string(lexer.pos() + 3, interpolated ? kScalaInterpolatedRaw : kScalaRawString);
    } else if (lexer.at() == '"') {
      lexer.string(lexer.pos() + 1, interpolated ? kScalaInterpolated : kScalaString);
    } else if (lexer.at() == '\'') {
      scala_apostrophe(lexer);
    } else if (lexer.at() == '`') {
      lexer.string(lexer.pos() + 1, lex::kBacktickName);
    } else {
      lexer.advance();
    }
  }
  return lexer.take_spans();
}

std::vector<Span> groovy_spans(std::string_view text) {
  CodeLexer lexer(text);
  if (lexer.looking_at("#!")) {
    lexer.jump(lex::find_line_end(text, 0));
  }
  while (!lexer.done()) {
    if (lexer.end_of_hole() || comment(lexer, false)) {
      continue;
    }
    const char previous = lexer.pos() > 0 ? text[lexer.pos() - 1] : '\0';
    if (lexer.looking_at("'''")) {
      lexer.string(lexer.pos() + 3, kGroovyTripleSingle);
    } else if (lexer.looking_at(R"(""")")) {
      lexer.string(lexer.pos() + 3, kGroovyTripleDouble);
    } else if (lexer.at() == '\'') {
      lexer.string(lexer.pos() + 1, kGroovySingle);
    } else if (lexer.at() == '"') {
      lexer.string(lexer.pos() + 1, kGroovyDouble);
    } else if (lexer.looking_at("$/") && !lex::is_word_byte(previous) && previous != '$') {
      lexer.string(lexer.pos() + 2, kGroovyDollarSlashy);
    } else if (lexer.at() == '/' && !value_before(lexer.previous_visible())) {
      lexer.string(lexer.pos() + 1, kGroovySlashy);
    } else {
      lexer.advance();
    }
  }
  return lexer.take_spans();
}

}  // namespace tool
