#include "tool/gate/changed_files.h"

#include <stdexcept>

#include <fmt/format.h>

#include "tool/gate/git_command.h"
#include "tool/gate/git_repository.h"
#include "tool/manifest/errors.h"

namespace tool {

namespace {

// --relative: paths from the project, which may lie below the repository's top; -z: names
// unquoted, whatever bytes they hold; --no-ext-diff and --no-textconv: no program of the
// configuration's makes the comparison; submodules are compared by their commits alone, so
// that git runs in none of them; --end-of-options and "--": the revision is neither an
// option nor a path.
std::vector<std::string> diff_arguments(const std::string& revision) {
  return {"diff",
          "--name-only",
          "--relative",
          "-z",
          "--no-ext-diff",
          "--no-textconv",
          "--ignore-submodules=dirty",
          "--end-of-options",
          revision,
          "--"};
}

}  // namespace

std::set<std::string, std::less<>> files_changed_since(const std::filesystem::path& project_root,
                                                       const std::string& revision) {
  // Checked before git runs: the value of an option is never read as one of git's.
  if (revision.starts_with('-')) {
    throw InvalidArgument(fmt::format(
        "--changed-since \"{}\": a revision cannot start with \"-\"; name a branch, tag or "
        "commit",
        revision));
  }
  ChildResult git;
  try {
    const GitContext repository = open_git_repository(project_root);
    git = run_git(repository, diff_arguments(revision), project_root);
  } catch (const std::runtime_error& error) {
    throw InvalidArgument(fmt::format("--changed-since \"{}\": {}", revision, error.what()));
  }
  if (git.exit_code != 0) {
    throw InvalidArgument(fmt::format("--changed-since \"{}\": git diff failed: {}", revision,
                                      trimmed_output(git.err)));
  }
  std::set<std::string, std::less<>> files;
  std::size_t begin = 0;
  while (begin < git.out.size()) {
    const auto end = std::min(git.out.find('\0', begin), git.out.size());
    files.emplace(git.out.substr(begin, end - begin));
    begin = end + 1;
  }
  return files;
}

}  // namespace tool
