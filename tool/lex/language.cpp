/*
 * Builds the language table from the QUILLMARK_LANGUAGES rows and answers lookups in it. The
 * Language enum comes from the same rows in the same order, so an enumerator's value is its row's
 * index.
 */
#include "tool/lex/language.h"

#include <algorithm>

namespace tool {

namespace {

constexpr LanguageRow kLanguages[] = {
#define QUILLMARK_LANGUAGE_ROW(enumerator, name, lexer, family, extensions, file_names) \
  {Language::enumerator, name, lexer, Family::family, extensions, file_names},
    QUILLMARK_LANGUAGES(QUILLMARK_LANGUAGE_ROW)
#undef QUILLMARK_LANGUAGE_ROW
};

static_assert(std::size(kLanguages) == kLanguageCount);

constexpr bool sorted_by_name() {
  return std::ranges::is_sorted(kLanguages, {}, &LanguageRow::name);
}

static_assert(sorted_by_name(), "keep the language table sorted by name");

}  // namespace

std::span<const LanguageRow> languages() {
  return kLanguages;
}

const LanguageRow& language_row(Language language) {
  // Unchecked: the value must be a declared enumerator.
  return kLanguages[static_cast<std::size_t>(language)];
}

std::string_view language_name(Language language) {
  return language_row(language).name;
}

Language generic_language(Family family) {
  const std::string_view name = family_name(family);
  const auto row = std::ranges::find(kLanguages, name, &LanguageRow::name);
  // A family whose name matches no row falls back to the c_like lexer.
  return row != std::end(kLanguages) ? row->language : Language::kCLike;
}

// The words are views into the list's own characters, which must outlive them.
std::vector<std::string_view> blank_separated(std::string_view list) {
  std::vector<std::string_view> words;
  while (!list.empty()) {
    const auto start = list.find_first_not_of(' ');
    if (start == std::string_view::npos) {
      break;
    }
    list.remove_prefix(start);
    // The last word has no blank after it, so find gives npos and the list's size bounds it.
    const auto end = std::min(list.find(' '), list.size());
    words.push_back(list.substr(0, end));
    list.remove_prefix(end);
  }
  return words;
}

}  // namespace tool
