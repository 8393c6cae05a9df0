/*
 * Maps file names to languages through two tables, whole names and extensions, filled from the
 * built-in rows and then changed by set(). Lookups lower the case of the name they are given, so
 * keys must be lower case.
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
  // The unsigned char parameter matters: std::tolower is undefined for negative values other than
  // EOF.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

}  // namespace

ExtensionMap::ExtensionMap() {
  for (const LanguageRow& row : languages()) {
    for (const std::string_view extension : blank_separated(row.extensions)) {
      // Built-in keys go in as written, without lowercase(), and emplace keeps the first of two
      // equal ones.
      languages_.emplace(std::string(extension), row.language);
    }
    for (const std::string_view name : blank_separated(row.file_names)) {
      file_names_.emplace(std::string(name), row.language);
      longest_file_name_ = std::max(longest_file_name_, name.size());
    }
  }
}

void ExtensionMap::set(std::string_view extension, Family family) {
  languages_[lowercase(extension)] = generic_language(family);
}

std::optional<Language> ExtensionMap::language_for(std::string_view file_name) const {
  // A whole name says more than an extension, so it wins over [scan.extensions] too.
  if (file_name.size() <= longest_file_name_) {
    if (const auto found = file_names_.find(lowercase(file_name)); found != file_names_.end()) {
      return found->second;
    }
  }
  const auto dot = file_name.rfind('.');
  // A leading dot names a hidden file (".bashrc"), not an extension.
  if (dot == std::string_view::npos || dot == 0) {
    return std::nullopt;
  }
  // The last dot counts: "foo.test.ts" is looked up as ".ts".
  const auto found = languages_.find(lowercase(file_name.substr(dot)));
  if (found == languages_.end()) {
    return std::nullopt;
  }
  return found->second;
}

std::string ExtensionMap::fingerprint() const {
  // Sorting removes the unordered maps' varying order. The text reads like
  // ".rs=rust;makefile=make;".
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

}  // namespace tool
