#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "tool/lex/family.h"
#include "tool/lex/language_table.h"

namespace tool {

// The language a file is read as, which decides where tags count in it: one value per row of
// the language table, in its order.
enum class Language : std::uint8_t {
#define QUILLMARK_LANGUAGE_ENUMERATOR(enumerator, ...) enumerator,
  QUILLMARK_LANGUAGES(QUILLMARK_LANGUAGE_ENUMERATOR)
#undef QUILLMARK_LANGUAGE_ENUMERATOR
};

// A byte range [begin, end) of a file's text.
struct Span {
  std::size_t begin = 0;
  std::size_t end = 0;

  friend bool operator==(const Span&, const Span&) = default;
};

// A lexer: the spans of `text` where tags count (comment bodies, docstrings, Markdown prose),
// ascending and disjoint, for any bytes. An unclosed comment or literal ends where the
// language's own compiler would end it, never past the text.
using Lexer = std::vector<Span> (*)(std::string_view text);

// The lexers, each defined in its lex_*.cpp; declared here so that a slip in a signature
// fails there, at compile time.
#define QUILLMARK_LANGUAGE_LEXER(enumerator, name, lexer, ...) \
  std::vector<Span> lexer(std::string_view text);
QUILLMARK_LANGUAGES(QUILLMARK_LANGUAGE_LEXER)
#undef QUILLMARK_LANGUAGE_LEXER

// One row of the language table.
struct LanguageRow {
  Language language;
  std::string_view name;
  Lexer lexer;
  Family family;
  // Lowercase, each with its dot, blank-separated: ".c .h".
  std::string_view extensions;
  // Lowercase, blank-separated: "makefile gnumakefile".
  std::string_view file_names;
};

// The table, sorted by name; row i holds Language(i).
std::span<const LanguageRow> languages();

inline constexpr std::size_t kLanguageCount = 0
#define QUILLMARK_LANGUAGE_COUNT(...) +1
    QUILLMARK_LANGUAGES(QUILLMARK_LANGUAGE_COUNT)
#undef QUILLMARK_LANGUAGE_COUNT
    ;

const LanguageRow& language_row(Language language);

// A short lowercase name ("rust", "c_like"), for tests and messages.
std::string_view language_name(Language language);

// The generic lexer of a family: the language named after it.
Language generic_language(Family family);

// The words of a blank-separated list such as LanguageRow::extensions, in order.
std::vector<std::string_view> blank_separated(std::string_view list);

}  // namespace tool
