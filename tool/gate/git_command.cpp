#include "tool/gate/git_command.h"

#include <string_view>

namespace tool {

namespace {

// Settings given on git's command line, which outrank every configuration file. Each turns
// off a way for a repository's configuration to start a program, or to read a checkout's
// files as a repository.
constexpr std::string_view kSettings[] = {
    // Names as they are, whatever bytes they hold.
    "core.quotepath=off",
    // A file system monitor is a program the configuration names; git runs it to compare.
    "core.fsmonitor=false",
    // No command of ours needs a hook.
    "core.hooksPath=/dev/null",
    // A directory holding HEAD, objects/ and refs/ as plain files is no repository to git.
    "safe.bareRepository=explicit",
    // A partial clone fetches what it lacks: no transport (ext:: runs a command, ssh its
    // configured one) and no credential helper.
    "protocol.allow=never",
    "credential.helper=",
};

// The child's environment: the repository is named on the command line, and git neither
// takes replacement objects for history nor waits on a prompt nor fetches.
std::vector<EnvironmentChange> git_environment(const GitContext& context,
                                               const std::filesystem::path& directory) {
  std::vector<EnvironmentChange> changes = {
      {"GIT_DIR", std::nullopt},
      {"GIT_WORK_TREE", std::nullopt},
      {"GIT_NO_REPLACE_OBJECTS", "1"},
      {"GIT_TERMINAL_PROMPT", "0"},
      {"GIT_NO_LAZY_FETCH", "1"},
      // Reading a repository writes nothing into it, the index included.
      {"GIT_OPTIONAL_LOCKS", "0"},
  };
  if (context.git_dir.empty()) {
    // git looks for .git in `directory` alone, not in the directories above it.
    changes.push_back({"GIT_CEILING_DIRECTORIES", directory.parent_path().string()});
  }
  return changes;
}

// The whole command line: global options, the settings, then the command.
std::vector<std::string> git_command_line(const GitContext& context,
                                          const std::vector<std::string>& arguments) {
  std::vector<std::string> line = {"git", "--no-pager"};
  if (!context.git_dir.empty()) {
    line.push_back("--git-dir=" + context.git_dir.string());
    line.push_back("--work-tree=" + context.work_tree.string());
  }
  for (const std::string_view setting : kSettings) {
    line.insert(line.end(), {"-c", std::string(setting)});
  }
  for (const auto& filter : context.filters) {
    // Empty commands: git filters nothing, and a required filter does not fail the diff.
    line.insert(line.end(),
                {"-c", "filter." + filter + ".clean=", "-c", "filter." + filter + ".process=", "-c",
                 "filter." + filter + ".required=false"});
  }
  line.insert(line.end(), arguments.begin(), arguments.end());
  return line;
}

}  // namespace

std::string trimmed_output(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
    text.pop_back();
  }
  return text;
}

ChildResult run_git(const GitContext& context, const std::vector<std::string>& arguments,
                    const std::filesystem::path& directory, const ChildStreams& streams) {
  return run_child("git", git_command_line(context, arguments), directory,
                   git_environment(context, directory), streams);
}

}  // namespace tool
