#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "tool/lex/family.h"
#include "tool/lex/language.h"

namespace tool {

// Which language a file is read as, by the extension of its name (".rs", dot included).
// Starts from a built-in table of common languages, each read by its own lexer; the
// manifest's [scan.extensions] adds to it or overrides it, and an extension it maps to a
// family is read by that family's generic lexer. Extensions match without regard to case. A few
// files are known by their whole name instead ("Makefile", "Dockerfile", "CMakeLists.txt"). A
// file whose extension is not in the map is not scanned.
class ExtensionMap {
 public:
  // The built-in table.
  ExtensionMap();

  // Maps `extension` (with its leading dot) to the generic lexer of `family`, replacing any
  // earlier entry.
  void set(std::string_view extension, Family family);

  // The language of a file name such as "install.sh" or "foo.test.ts" (last extension) or
  // "Makefile" (a built-in whole name), or nothing when neither is mapped.
  std::optional<Language> language_for(std::string_view file_name) const;

  // The whole table as text, the same for the same table however it was built: what a cache
  // of files read by it is keyed by.
  std::string fingerprint() const;

 private:
  // By extension, dot included.
  std::unordered_map<std::string, Language> languages_;
  // Files known by their whole name, which carries no telling extension ("makefile").
  std::unordered_map<std::string, Language> file_names_;
  std::size_t longest_file_name_ = 0;
};

}  // namespace tool
