#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tool/gate/child_process.h"

namespace tool {

// Where git works, named to it, so that it searches for nothing itself.
struct GitContext {
  // --git-dir; empty when git is to find the repository in the directory it runs in, and
  // never above it.
  std::filesystem::path git_dir;
  // --work-tree, given with git_dir.
  std::filesystem::path work_tree;
  // The filter drivers the repository's own configuration defines: git runs neither their
  // clean nor their process program.
  std::vector<std::string> filters;
};

// Runs git with `arguments` in `directory`, as on a checkout nobody vouches for: nothing the
// repository's files or configuration name is started (no monitor, hook, pager, external
// diff, text conversion, filter of `context`, transport or credential helper), the user's
// own configuration and safe.directory stay in force, and git never fetches or asks. Throws
// std::runtime_error, worded for the user, when git cannot be started. `streams` as for
// run_child.
ChildResult run_git(const GitContext& context, const std::vector<std::string>& arguments,
                    const std::filesystem::path& directory, const ChildStreams& streams = {});

// `text` without the line ends git puts after its last line, for a path or a message.
std::string trimmed_output(std::string text);

}  // namespace tool
