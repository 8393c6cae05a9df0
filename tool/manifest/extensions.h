#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "tool/manifest/family.h"

namespace tool {

// Which family scans a file, by the extension of its name (".rs", dot included). Starts
// from a built-in table of common languages; the manifest's [scan.extensions] adds to it
// or overrides it. Extensions match without regard to case. A file whose extension is not
// in the map is not scanned.
class ExtensionMap {
 public:
  // The built-in table.
  ExtensionMap();

  // Maps `extension` (with its leading dot) to `family`, replacing any earlier entry.
  void set(std::string_view extension, Family family);

  // The family for a file name such as "install.sh" or "foo.test.ts" (last extension),
  // or nothing when the name has no extension or its extension is not mapped.
  std::optional<Family> family_for(std::string_view file_name) const;

 private:
  std::unordered_map<std::string, Family> families_;
};

}  // namespace tool
