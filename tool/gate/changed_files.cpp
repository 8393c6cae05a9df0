#include "tool/gate/changed_files.h"

#include <stdexcept>

#include <fmt/format.h>

#include "tool/gate/child_process.h"
#include "tool/manifest/errors.h"

namespace tool {

std::set<std::string, std::less<>> files_changed_since(const std::filesystem::path& project_root,
                                                       const std::string& revision) {
  // --relative: paths from the project, which may lie below the repository's top; -z: names
  // unquoted, whatever bytes they hold; "--": a revision is never taken for a path.
  const std::vector<std::string> arguments = {
      "git", "-c", "core.quotepath=off", "diff", "--name-only", "--relative", "-z", revision, "--"};
  ChildResult git;
  try {
    git = run_child("git", arguments, project_root);
  } catch (const std::runtime_error& error) {
    throw InvalidArgument(fmt::format("--changed-since needs git: {}", error.what()));
  }
  if (git.exit_code != 0) {
    std::string reason = git.err;
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) {
      reason.pop_back();
    }
    throw InvalidArgument(
        fmt::format("--changed-since \"{}\": git diff failed: {}", revision, reason));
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
