/*
 * Copies a project out of one git commit into a private directory without touching the work tree.
 * The constructor drives the steps in order: the revision becomes a full commit name, the commit's
 * tree is listed, one git process dumps the listed blobs into a scratch file, and write_blobs
 * makes the project from that. The scratch files lie beside the "tree" directory, not in it, so
 * they never mix with the project's own. Failures in these steps throw std::runtime_error, which
 * the constructor turns into InvalidArgument naming the revision.
 */
#include "tool/diff/revision_tree.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fmt/format.h>

#include "tool/base/file_descriptor.h"
#include "tool/base/write_all.h"
#include "tool/diff/tree_entries.h"
#include "tool/diff/write_blobs.h"
#include "tool/gate/git_command.h"
#include "tool/gate/git_repository.h"
#include "tool/manifest/errors.h"

namespace tool {

namespace fs = std::filesystem;

namespace {

// The project's place in the repository, "" at its top, else "dir/sub/" as ls-tree names it.
std::string project_prefix(const fs::path& project_root, const GitContext& repository) {
  // With the work tree at /r and the project at /r/dir/sub this gives "dir/sub/". Links in the
  // path are resolved first because the comparison is purely textual; a path that cannot be
  // resolved is compared as given.
  std::error_code error;
  const fs::path real = fs::canonical(project_root, error);
  const fs::path relative = (error ? project_root : real).lexically_relative(repository.work_tree);
  if (relative.empty() || relative == ".") {
    return "";
  }
  return relative.generic_string() + "/";
}

// "^{commit}": a tag is followed to its commit, and a tree or blob is no revision to diff.
std::string resolve_commit(const GitContext& repository, const std::string& revision) {
  // The later steps use the full name printed here, so a branch that moves meanwhile cannot mix
  // two commits.
  const ChildResult git =
      run_git(repository, {"rev-parse", "--verify", "--end-of-options", revision + "^{commit}"},
              repository.work_tree);
  if (git.exit_code != 0) {
    throw std::runtime_error(fmt::format("git knows no such commit: {}", trimmed_output(git.err)));
  }
  return trimmed_output(git.out);
}

std::vector<TreeEntry> list_tree(const GitContext& repository, const std::string& commit,
                                 const std::string& prefix) {
  // With -z paths come unquoted and end in NUL, so odd names survive; --full-tree keeps them
  // relative to the repository's top, as `prefix` is.
  const ChildResult git =
      run_git(repository, {"ls-tree", "-r", "-z", "-l", "--full-tree", "--end-of-options", commit},
              repository.work_tree);
  if (git.exit_code != 0) {
    throw std::runtime_error(fmt::format("git ls-tree failed: {}", trimmed_output(git.err)));
  }
  return parse_tree_entries(git.out, prefix);
}

FileDescriptor new_file(const fs::path& path, int flags) {
  // O_EXCL makes an existing name, even a dangling link, an error instead of a file to reuse.
  FileDescriptor file(
      ::open(path.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file.is_open()) {
    throw std::runtime_error(
        fmt::format("cannot make \"{}\": {}", path.string(), std::strerror(errno)));
  }
  return file;
}

// One cat-file for every blob: its requests in a file for its standard input, its output to a
// file that write_blobs reads a block at a time.
void write_tree(const GitContext& repository, const std::vector<TreeEntry>& entries,
                const fs::path& scratch, const fs::path& project) {
  const fs::path requests = scratch / "objects";
  {
    const FileDescriptor file = new_file(requests, O_WRONLY);
    std::string names;
    // Git answers in the order of the requests, so the replies line up with `entries`; an object
    // listed twice is asked for twice.
    for (const TreeEntry& entry : entries) {
      names += entry.object + "\n";
    }
    if (!write_all(file.get(), names)) {
      throw std::runtime_error(
          fmt::format("cannot write \"{}\": {}", requests.string(), std::strerror(errno)));
    }
  }
  const FileDescriptor batch = new_file(scratch / "blobs", O_RDWR);
  const ChildResult git =
      run_git(repository, {"cat-file", "--batch"}, repository.work_tree, {requests, batch.get()});
  if (git.exit_code != 0) {
    throw std::runtime_error(fmt::format("git cat-file failed: {}", trimmed_output(git.err)));
  }
  // Git's output leaves the shared file offset at the end, so reading must first go back to the
  // start.
  if (::lseek(batch.get(), 0, SEEK_SET) != 0) {
    throw std::runtime_error(fmt::format("cannot read git's output: {}", std::strerror(errno)));
  }
  std::error_code error;
  // Made even when no entry lies under the prefix, so that `project` exists for an empty listing.
  fs::create_directories(project, error);
  if (error) {
    throw std::runtime_error(
        fmt::format("cannot make \"{}\": {}", project.string(), error.message()));
  }
  write_blobs(batch.get(), entries, project);
}

}  // namespace

RevisionTree::RevisionTree(const fs::path& project_root, const std::string& revision)
    : revision_(revision) {
  // Checked before git runs: a revision is never read as one of git's options.
  if (revision.starts_with('-')) {
    throw InvalidArgument(fmt::format(
        "revision \"{}\" cannot start with \"-\"; name a branch, tag or commit", revision));
  }
  // If a step throws, `directory_` is already built and its destructor removes whatever was
  // written.
  try {
    const GitContext repository = open_git_repository(project_root);
    commit_ = resolve_commit(repository, revision);
    const std::string prefix = project_prefix(project_root, repository);
    const std::vector<TreeEntry> entries = list_tree(repository, commit_, prefix);
    project_ = directory_.path() / "tree";
    // The project keeps its depth, "dir/sub/" becoming tree/dir/sub, so relative links climb as
    // they do in the repository. The final slash is cut, as it would leave a path with an empty
    // last part.
    if (!prefix.empty()) {
      project_ /= prefix.substr(0, prefix.size() - 1);
    }
    write_tree(repository, entries, directory_.path(), project_);
  } catch (const std::runtime_error& error) {
    throw InvalidArgument(fmt::format("revision \"{}\": {}", revision, error.what()));
  }
}

}  // namespace tool
