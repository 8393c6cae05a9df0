/*
 * Finds the language of a file name through two tables, one keyed by ending and one by whole name.
 * The constructor fills both from the built-in rows, and set replaces or adds entries that lead to
 * a family's generic language. Lookups lowercase the name they are given, so a key matches only if
 * it is stored in lowercase.
 */
#include "tool/manifest/extensions.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>

#include <fmt/format.h>

namespace tool {

namespace {

std::string lowercase(std::string_view text) {
  std::string lower(text);
  // The parameter is unsigned because tolower is undefined for negative values, which a plain char
  // may hold.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

}  // namespace

ExtensionMap::ExtensionMap() {
  for (const LanguageRow& row : languages()) {
    for (const std::string_view extension : blank_separated(row.extensions)) {
      // The first row to list an ending keeps it, as emplace does not overwrite. Keys are stored
      // as the rows spell them, so the rows must use lowercase.
      languages_.emplace(std::string(extension), row.language);
    }
    for (const std::string_view name : blank_separated(row.file_names)) {
      file_names_.emplace(std::string(name), row.language);
      longest_file_name_ = std::max(longest_file_name_, name.size());
    }
  }
}

void ExtensionMap::set(std::string_view key, Family family) {
  std::string lower = lowercase(key);
  if (lower.starts_with('.')) {
    languages_[std::move(lower)] = generic_language(family);
    return;
  }
  // Has to grow with the table, as language_for does not look up names longer than this.
  longest_file_name_ = std::max(longest_file_name_, lower.size());
  file_names_[std::move(lower)] = generic_language(family);
}

std::optional<Language> ExtensionMap::by_ending(std::string_view file_name) const {
  // From the first dot on, so that the first ending found is the longest. Each ending is short,
  // and lowercased alone, so that a long name costs no allocation.
  for (auto dot = file_name.find('.', 1); dot != std::string_view::npos;
       dot = file_name.find('.', dot + 1)) {
    if (const auto found = languages_.find(lowercase(file_name.substr(dot)));
        found != languages_.end()) {
      return found->second;
    }
  }
  return std::nullopt;
}

std::optional<Language> ExtensionMap::language_for(std::string_view file_name) const {
  constexpr std::string_view kTemplate = ".in";
  if (file_name.size() <= longest_file_name_) {
    if (const auto found = file_names_.find(lowercase(file_name)); found != file_names_.end()) {
      return found->second;
    }
  }
  if (const auto language = by_ending(file_name)) {
    return language;
  }
  // The min keeps the subtraction from wrapping for names shorter than the suffix, and a bare
  // ".in" leaves a stem of 0 and is no template. Each recursive call gets a name three characters
  // shorter, so the recursion ends.
  const auto stem = file_name.size() - std::min(file_name.size(), kTemplate.size());
  if (stem > 0 && lowercase(file_name.substr(stem)) == kTemplate) {
    return language_for(file_name.substr(0, stem));
  }
  return std::nullopt;
}

std::string ExtensionMap::fingerprint() const {
  // The hash tables have no fixed order, so the entries are sorted before they are written. The
  // views point at the tables' own keys, which do not change meanwhile.
  std::map<std::string_view, Language> sorted;
  for (const auto& [extension, language] : languages_) {
    sorted.emplace(extension, language);
  }
  for (const auto& [name, language] : file_names_) {
    sorted.emplace(name, language);
  }
  std::string text;
  for (const auto& [extension, language] : sorted) {
    text += fmt::format("{}={};", extension, language_name(language));
  }
  return text;
}

std::optional<std::string_view> extension_of(std::string_view file_name) {
  const auto dot = file_name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) {
    return std::nullopt;
  }
  return file_name.substr(dot);
}

}  // namespace tool
