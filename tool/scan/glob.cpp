/*
 * Matches paths against wildcard patterns and keeps an exclude list built on that match. Pattern
 * and path are consumed together from the front, and a star recurses with the rest of the pattern
 * at each place where it could end. Exclude patterns are trimmed once, on construction.
 */
#include "tool/scan/glob.h"

namespace tool {

namespace {

// Backtracking match; patterns are short, and each star tries each split point once.
bool match_from(std::string_view pattern, std::string_view path) {
  while (!pattern.empty()) {
    // Tested before the single star, which would otherwise take the first of the two.
    if (pattern.starts_with("**")) {
      pattern.remove_prefix(2);
      // "**/" also matches no directory at all: "**/x" matches "x".
      const bool whole_names = pattern.starts_with('/');
      if (whole_names) {
        pattern.remove_prefix(1);
      }
      for (std::size_t split = 0; split <= path.size(); ++split) {
        const bool at_name_start = split == 0 || path[split - 1] == '/';
        if ((!whole_names || at_name_start) && match_from(pattern, path.substr(split))) {
          return true;
        }
      }
      return false;
    }
    if (pattern.front() == '*') {
      pattern.remove_prefix(1);
      for (std::size_t split = 0; split <= path.size(); ++split) {
        if (match_from(pattern, path.substr(split))) {
          return true;
        }
        // A star may end just before a slash but not cross it.
        if (split < path.size() && path[split] == '/') {
          return false;
        }
      }
      return false;
    }
    if (path.empty()) {
      return false;
    }
    if (pattern.front() == '?' ? path.front() == '/' : pattern.front() != path.front()) {
      return false;
    }
    pattern.remove_prefix(1);
    path.remove_prefix(1);
  }
  // Leftover path is no match: "src" does not match "src/a.cpp".
  return path.empty();
}

}  // namespace

bool glob_match(std::string_view pattern, std::string_view path) {
  return match_from(pattern, path);
}

ExcludeList::ExcludeList(const std::vector<std::string>& patterns) {
  for (std::string_view pattern : patterns) {
    while (pattern.starts_with("./")) {
      pattern.remove_prefix(2);
    }
    // The size check keeps a lone "/" from becoming an empty pattern.
    while (pattern.size() > 1 && pattern.ends_with('/')) {
      pattern.remove_suffix(1);
    }
    patterns_.emplace_back(pattern);
  }
}

bool ExcludeList::excludes(std::string_view path) const {
  for (const auto& pattern : patterns_) {
    if (glob_match(pattern, path)) {
      return true;
    }
  }
  return false;
}

}  // namespace tool
