/*
 * Checks the table of languages for mistakes that would misroute files: a word claimed twice, a
 * word in uppercase, a row out of its place or one without a lexer. It then asks an ExtensionMap
 * about each word of the table and expects the language of the word's own row.
 */
#include <algorithm>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "tool/lex/language.h"
#include "tool/manifest/extensions.h"

namespace tool {
namespace {

// Only the letters A to Z are refused; dots, digits and other characters pass.
bool lowercase(std::string_view word) {
  return std::ranges::none_of(word, [](char c) { return c >= 'A' && c <= 'Z'; });
}

// The extension map is made from the table: a word written twice would silently lose one of
// its languages, and an uppercase word could never match.
TEST(LanguageTable, EveryExtensionAndWholeNameBelongsToOneLanguage) {
  // Extensions and whole names share this one map, so a clash between the two kinds is found as
  // well.
  std::map<std::string, std::string_view> owner;
  for (const LanguageRow& row : languages()) {
    for (const std::string_view extension : blank_separated(row.extensions)) {
      EXPECT_TRUE(extension.starts_with('.') && extension.size() > 1) << extension;
      EXPECT_TRUE(lowercase(extension)) << extension;
      // emplace leaves an existing entry alone and returns its position with false. So at->second
      // is the earlier owner and row.name the later one, and the message can name both.
      const auto [at, first] = owner.emplace(std::string(extension), row.name);
      EXPECT_TRUE(first) << extension << " is in " << at->second << " and " << row.name;
    }
    for (const std::string_view name : blank_separated(row.file_names)) {
      EXPECT_TRUE(lowercase(name)) << name;
      const auto [at, first] = owner.emplace(std::string(name), row.name);
      EXPECT_TRUE(first) << name << " is in " << at->second << " and " << row.name;
    }
  }
  const ExtensionMap map;
  for (const LanguageRow& row : languages()) {
    for (const std::string_view extension : blank_separated(row.extensions)) {
      // An extension needs a file name in front of it: ".c" is looked up as "x.c". Whole names are
      // looked up as they stand.
      EXPECT_EQ(map.language_for("x" + std::string(extension)), row.language) << extension;
    }
    for (const std::string_view name : blank_separated(row.file_names)) {
      EXPECT_EQ(map.language_for(name), row.language) << name;
    }
  }
}

// The generic language of a family must carry the family's own name and belong to that family. A
// new family has to be added to this list by hand to be checked.
TEST(LanguageTable, EachFamilyHasItsGenericLanguage) {
  for (const Family family : {Family::kCLike, Family::kHash, Family::kMarkdown, Family::kPython,
                              Family::kRoff, Family::kTla}) {
    const LanguageRow& generic = language_row(generic_language(family));
    EXPECT_EQ(generic.name, family_name(family));
    EXPECT_EQ(generic.family, family);
  }
}

TEST(LanguageTable, RowsHoldTheirOwnLanguage) {
  for (std::size_t i = 0; i < kLanguageCount; ++i) {
    const LanguageRow& row = languages()[i];
    // The position of a row must equal the value of its enumerator, so a language inserted in the
    // enum needs its row at the same place in the table.
    EXPECT_EQ(static_cast<std::size_t>(row.language), i) << row.name;
    EXPECT_NE(row.lexer, nullptr) << row.name;
  }
}

// Leading, doubled and trailing blanks make no empty words: " .c  .h " gives just two.
TEST(LanguageTable, BlankSeparatedListsSplitIntoTheirWords) {
  using Words = std::vector<std::string_view>;
  EXPECT_EQ(blank_separated(""), Words{});
  EXPECT_EQ(blank_separated(".c"), Words{".c"});
  EXPECT_EQ(blank_separated(" .c  .h "), (Words{".c", ".h"}));
}

}  // namespace
}  // namespace tool
