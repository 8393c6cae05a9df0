#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "tool/lex/language.h"

// Tables of snippets for the lexer tests: each row names the tags a text yields.
namespace tool {

// "impl->REQ-1@3" per tag and "malformed@3" per malformed tag, in text order, space-separated.
std::string tag_summary(Language language, std::string_view text);

struct TagRow {
  std::string_view text;
  std::string_view expected;
};

// Expects tag_summary(language, row.text) == row.expected for every row, naming the row on
// failure.
void check_rows(Language language, std::initializer_list<TagRow> rows);

}  // namespace tool
