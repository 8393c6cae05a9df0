/*
 * Finds the regular files a pattern names by splitting it at its first name with a wildcard. The
 * literal names before that choose the directory to start from, which is resolved first so that
 * nothing is listed when a link takes it out of the project. What follows bounds the depth of the
 * walk, and each regular file met is judged by matching its project-relative path against the
 * whole pattern.
 */
#include "tool/scan/glob_files.h"

#include <algorithm>

#include <fmt/format.h>

#include "tool/scan/glob.h"
#include "tool/scan/project_files.h"

namespace tool {

namespace {

bool has_wildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

// Where the directory `base` (project-relative, "" for the root) really is, when that lies
// outside the project; nothing when it is inside or does not exist.
std::optional<std::string> outside_place(const std::filesystem::path& project_root,
                                         const std::string& base) {
  std::error_code error;
  std::error_code root_error;
  const auto real = std::filesystem::canonical(project_root / base, error);
  const auto real_root = std::filesystem::canonical(project_root, root_error);
  if (error || root_error || base.empty() || is_within(real, real_root)) {
    return std::nullopt;
  }
  return fmt::format("the link leads out of the project, to {}", real.string());
}

}  // namespace

GlobFiles glob_files(const std::filesystem::path& project_root, std::string_view pattern) {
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
  GlobFiles glob;
  std::vector<std::string>& found = glob.files;
  std::error_code error;
  // Without a wildcard the pattern can name one file at most, so no walk is needed. This returns
  // before the check of the base, which leaves a link out of the project for the reader to refuse.
  if (!has_wildcard(rest)) {
    if (std::filesystem::is_regular_file(project_root / pattern, error)) {
      found.emplace_back(pattern);
    }
    return glob;
  }
  glob.leads_out = outside_place(project_root, base);
  if (glob.leads_out) {
    return glob;
  }
  const bool any_depth = rest.find("**") != std::string_view::npos;
  const auto depth_limit = static_cast<int>(std::count(rest.begin(), rest.end(), '/'));
  const auto options = std::filesystem::directory_options::skip_permission_denied;
  std::filesystem::recursive_directory_iterator it(project_root / base, options, error);
  for (; !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (!any_depth && it.depth() >= depth_limit) {
      it.disable_recursion_pending();
    }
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
  return glob;
}

}  // namespace tool
