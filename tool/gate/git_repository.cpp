#include "tool/gate/git_repository.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include <fmt/format.h>

namespace tool {

namespace fs = std::filesystem;

namespace {

// Searched from the project's real path, as git searches from the real working directory:
// a project reached through a link lies in the repository that holds its target.
fs::path top_holding_git(const fs::path& project_root) {
  std::error_code real_error;
  const fs::path real = fs::canonical(project_root, real_error);
  for (fs::path directory = real_error ? project_root : real;;
       directory = directory.parent_path()) {
    std::error_code error;
    // A link named .git is followed, as git follows it.
    const auto status = fs::status(directory / ".git", error);
    if (fs::is_directory(status) || fs::is_regular_file(status)) {
      return directory;
    }
    if (directory.parent_path() == directory) {
      throw std::runtime_error(fmt::format(
          "no git repository holds {}: no .git in it or its parents", project_root.string()));
    }
  }
}

// The words of `output`, each ended by NUL.
std::vector<std::string> nul_separated(const std::string& output) {
  std::vector<std::string> words;
  std::size_t begin = 0;
  while (begin < output.size()) {
    const auto end = std::min(output.find('\0', begin), output.size());
    words.push_back(output.substr(begin, end - begin));
    begin = end + 1;
  }
  return words;
}

// The drivers named by filter.DRIVER.KEY in the repository's own configuration (and the
// files it includes); the user's and the system's are theirs to keep.
std::vector<std::string> repository_filters(const GitContext& context) {
  const ChildResult git = run_git(
      context,
      {"config", "-z", "--includes", "--show-scope", "--name-only", "--get-regexp", "^filter\\."},
      context.work_tree);
  // 1: no such setting.
  if (git.exit_code != 0 && git.exit_code != 1) {
    throw std::runtime_error(
        fmt::format("git cannot read the repository's configuration: {}", trimmed_output(git.err)));
  }
  std::vector<std::string> filters;
  const auto words = nul_separated(git.out);
  for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
    const std::string_view scope = words[i];
    const std::string_view key = words[i + 1];
    if (scope != "local" && scope != "worktree") {
      continue;
    }
    const std::string_view prefix = "filter.";
    const auto last_dot = key.rfind('.');
    if (!key.starts_with(prefix) || last_dot <= prefix.size()) {
      continue;
    }
    const std::string driver(key.substr(prefix.size(), last_dot - prefix.size()));
    // "-c filter.a=b.clean=" would set another key: such a driver cannot be turned off.
    if (driver.find('=') != std::string::npos) {
      throw std::runtime_error(fmt::format(
          "the repository's configuration defines the filter \"{}\", whose name git cannot "
          "be told to leave unused; rename it",
          driver));
    }
    if (std::find(filters.begin(), filters.end(), driver) == filters.end()) {
      filters.push_back(driver);
    }
  }
  return filters;
}

}  // namespace

GitContext open_git_repository(const fs::path& project_root) {
  GitContext context;
  context.work_tree = top_holding_git(project_root);
  // git finds the repository in the top it was shown, and no higher; an explicit --git-dir
  // would pass over safe.directory, so git's own search is what judges the owner.
  const ChildResult git = run_git(context, {"rev-parse", "--absolute-git-dir"}, context.work_tree);
  if (git.exit_code != 0) {
    throw std::runtime_error(fmt::format("git does not take the repository in {}: {}",
                                         context.work_tree.string(), trimmed_output(git.err)));
  }
  context.git_dir = trimmed_output(git.out);
  context.filters = repository_filters(context);
  return context;
}

}  // namespace tool
