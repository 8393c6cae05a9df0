#include "tool/lex/code_lexer.h"
#include "tool/lex/forms.h"
#include "tool/lex/language.h"

// Java and the languages that grew beside it on the same virtual machine.
namespace tool {

using lex::CodeLexer;
using lex::Form;
using lex::FormKind;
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

constexpr Form kNestedBlockComment{
    .mark = "/*", .kind = FormKind::kBlockComment, .close = "*/", .nests = true};

// A "/" after a value divides; anywhere else it opens a pattern. Keywords such as
// "return" before a pattern are not told apart: the "/" then reads as division.
bool value_before(char previous) {
  return lex::is_word_byte(previous) || previous == ')' || previous == ']' || previous == '}' ||
         previous == '"' || previous == '\'';
}

// A pattern /.../ where no value stands before the "/".
bool slashy_string(CodeLexer& lexer) {
  if (value_before(lexer.previous_visible())) {
    return false;
  }
  lexer.string(lexer.pos() + 1, kGroovySlashy);
  return true;
}

// Whether a word byte stands right before the quote at `quote`: an identifier there makes
// the string interpolated (s"..", f"..").
bool after_word_byte(std::string_view text, std::size_t quote) {
  return !lex::at_word_start(text, quote);
}

// 'a', '\n', '\u0041', 'é' are characters; 'sym is a symbol, '{ and '[ quote code and types.
bool scala_apostrophe(CodeLexer& lexer) {
  const std::size_t body = lexer.pos() + 1;
  if (lexer.at(1) == '\\') {
    lexer.string(body, kCharLiteral);
    return true;
  }
  // One character, of up to four bytes in UTF-8, then the closing apostrophe.
  const auto lead = static_cast<unsigned char>(lexer.at(1));
  const std::size_t width = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (lead != 0 && lexer.at(1) != '\'' && !lex::is_line_end(lexer.at(1)) &&
      lexer.at(1 + width) == '\'') {
    lexer.jump(body + width + 1);
    return true;
  }
  lexer.advance();
  return true;
}

}  // namespace

std::vector<Span> java_spans(std::string_view text) {
  static constexpr Form kForms[] = {
      lex::kSlashLineComment,
      lex::kSlashBlockComment,
      {.mark = R"(""")", .kind = FormKind::kString, .string = kJavaTextBlock},
      {.mark = "\"", .kind = FormKind::kString, .string = kJavaString},
      {.mark = "'", .kind = FormKind::kString, .string = kCharLiteral},
  };
  return lex::read_forms(text, kForms);
}

// Block comments nest.
std::vector<Span> kotlin_spans(std::string_view text) {
  static constexpr Form kForms[] = {
      lex::kSlashLineComment,
      kNestedBlockComment,
      {.mark = R"(""")", .kind = FormKind::kString, .string = kKotlinRawString},
      {.mark = "\"", .kind = FormKind::kString, .string = kKotlinString},
      {.mark = "'", .kind = FormKind::kString, .string = kCharLiteral},
      {.mark = "`", .kind = FormKind::kString, .string = lex::kBacktickName},
  };
  return lex::read_forms(text, kForms);
}

// Block comments nest; an identifier right before the quote makes the string interpolated.
std::vector<Span> scala_spans(std::string_view text) {
  static constexpr Form kForms[] = {
      lex::kSlashLineComment,
      kNestedBlockComment,
      {.mark = R"(""")",
       .kind = FormKind::kString,
       .string = kScalaInterpolatedRaw,
       .rule = after_word_byte},
      {.mark = R"(""")", .kind = FormKind::kString, .string = kScalaRawString},
      {.mark = "\"",
       .kind = FormKind::kString,
       .string = kScalaInterpolated,
       .rule = after_word_byte},
      {.mark = "\"", .kind = FormKind::kString, .string = kScalaString},
      {.mark = "'", .kind = FormKind::kRead, .read = scala_apostrophe},
      {.mark = "`", .kind = FormKind::kString, .string = lex::kBacktickName},
  };
  return lex::read_forms(text, kForms);
}

std::vector<Span> groovy_spans(std::string_view text) {
  static constexpr Form kForms[] = {
      {.mark = "#!", .kind = FormKind::kSkip, .skip = lex::interpreter_line_end},
      lex::kSlashLineComment,
      lex::kSlashBlockComment,
      {.mark = "'''", .kind = FormKind::kString, .string = kGroovyTripleSingle},
      {.mark = R"(""")", .kind = FormKind::kString, .string = kGroovyTripleDouble},
      {.mark = "'", .kind = FormKind::kString, .string = kGroovySingle},
      {.mark = "\"", .kind = FormKind::kString, .string = kGroovyDouble},
      {.mark = "$/",
       .kind = FormKind::kString,
       .string = kGroovyDollarSlashy,
       .rule = lex::at_identifier_start},
      {.mark = "/", .kind = FormKind::kRead, .read = slashy_string, .opens_holes = true},
  };
  return lex::read_forms(text, kForms);
}

}  // namespace tool
