/*
 * Lists the regular files under the project root that match a pattern, sorted by path. The
 * directories before the first wildcard choose where the walk starts, and a pattern without
 * wildcards needs no walk. An error that stops the walk is not reported: the files found until
 * then are returned.
 */
#include "tool/scan/glob_files.h"

#include <algorithm>

#include "tool/scan/glob.h"

namespace tool {

namespace {

bool has_wildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

}  // namespace

std::vector<std::string> glob_files(const std::filesystem::path& project_root,
                                    std::string_view pattern) {
  // The leading names without a wildcard name the one directory to start from.
  std::string base;
  std::string_view rest = pattern;
  for (auto slash = rest.find('/'); slash != std::string_view::npos; slash = rest.find('/')) {
    const std::string_view name = rest.substr(0, slash);
    if (has_wildcard(name)) {
      break;
    }
    base += name;
    base += '/';
    rest.remove_prefix(slash + 1);
  }
  std::vector<std::string> found;
  std::error_code error;
  if (!has_wildcard(rest)) {
    if (std::filesystem::is_regular_file(project_root / pattern, error)) {
      found.emplace_back(pattern);
    }
    return found;
  }
  const bool any_depth = rest.find("**") != std::string_view::npos;
  const auto depth_limit = static_cast<int>(std::count(rest.begin(), rest.end(), '/'));
  const auto options = std::filesystem::directory_options::skip_permission_denied;
  std::filesystem::recursive_directory_iterator it(project_root / base, options, error);
  for (; !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (!any_depth && it.depth() >= depth_limit) {
      it.disable_recursion_pending();
    }
    // A separate error code, so that one entry of unknown type does not end the walk.
    std::error_code type_error;
    if (!it->is_regular_file(type_error)) {
      continue;
    }
    const std::string path = it->path().lexically_relative(project_root).generic_string();
    if (glob_match(pattern, path)) {
      found.push_back(path);
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace tool
