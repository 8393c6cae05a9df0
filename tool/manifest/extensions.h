#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "tool/lex/family.h"
#include "tool/lex/language.h"

namespace tool {

// Which language a file is read as, by the ending of its name (".rs", dot included) or its whole
// name. Starts from a built-in table of common languages, each read by its own lexer; the
// manifest's [scan.extensions] adds to it or overrides it, and an ending or name it maps to a
// family is read by that family's generic lexer. Names match without regard to case.
//   - A whole name wins: a manifest's ("config.h.in"), then a built-in one ("Makefile",
//     "Dockerfile", "CMakeLists.txt"), which carries no telling extension.
//   - Then the longest mapped ending: ".h.in" before ".in", ".test.ts" before ".ts".
//   - Then a template that a build fills in, "config.h.in" or "Makefile.in", is read as the file
//     it makes, "config.h" or "Makefile".
// A file that none of these maps is not scanned.
class ExtensionMap {
 public:
  // The built-in table.
  ExtensionMap();

  // Maps `key` to the generic lexer of `family`, replacing any earlier entry: an ending with its
  // leading dot (".lua", ".map.in") or else a whole file name ("Jenkinsfile").
  void set(std::string_view key, Family family);

  // The language of a file name such as "install.sh", "foo.test.ts", "Makefile" or
  // "config.h.in", or nothing when the table does not map it.
  std::optional<Language> language_for(std::string_view file_name) const;

  // The whole table as text, the same for the same table however it was built: what a cache
  // of files read by it is keyed by.
  std::string fingerprint() const;

 private:
  std::optional<Language> by_ending(std::string_view file_name) const;

  // By ending, dot included: ".rs", ".h.in".
  std::unordered_map<std::string, Language> languages_;
  // Files known by their whole name, lowercase ("makefile").
  std::unordered_map<std::string, Language> file_names_;
  std::size_t longest_file_name_ = 0;
};

// The extension of a file name: what follows its last dot, dot included (".in" of
// "config.h.in"), or nothing when it has none. A leading dot names a hidden file (".bashrc"),
// not an extension.
std::optional<std::string_view> extension_of(std::string_view file_name);

}  // namespace tool
