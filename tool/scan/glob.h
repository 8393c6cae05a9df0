#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tool {

// Whether `path`, relative to the project root with '/' between names, matches `pattern`.
// '*' matches any run of characters within one name, '?' one character of a name, and '**'
// any run of names: "docs/plans/*" matches "docs/plans/OLD-PLAN.md" but not
// "docs/plans/a/b.md"; "**/generated/**" matches "src/generated/x.rs". Everything else
// matches itself.
bool glob_match(std::string_view pattern, std::string_view path);

// The [scan] exclude list. A leading "./" and a trailing "/" of a pattern are ignored.
class ExcludeList {
 public:
  explicit ExcludeList(const std::vector<std::string>& patterns);

  // Whether a project-relative path (file or directory) is excluded.
  bool excludes(std::string_view path) const;

 private:
  std::vector<std::string> patterns_;
};

}  // namespace tool
