#pragma once

#include <filesystem>
#include <string>

#include "tool/diff/private_directory.h"

namespace tool {

// The project as a git revision holds it, written out into a private directory for the scan
// to read as a project: never checked out into the work tree, and removed with the object.
// Links are written as links, so that the scan refuses those that lead out of the project as
// it does in a checkout; submodules are left out.
class RevisionTree {
 public:
  // Reads the project that lies at `project_root`'s place in the repository holding it, as
  // `revision` has it, through git run as on a checkout nobody vouches for (see run_git).
  // Throws InvalidArgument for a revision that starts with "-" (before git runs), that git
  // does not know as a commit, or whose tree holds a path no checkout would write (".." or
  // "." in it), and when git cannot be run or does not take the repository, with git's words.
  RevisionTree(const std::filesystem::path& project_root, const std::string& revision);

  // The revision as given.
  const std::string& revision() const { return revision_; }

  // The full name of the commit it names.
  const std::string& commit() const { return commit_; }

  // The project's directory in the written tree; it holds quillmark.toml when the revision
  // has one there.
  const std::filesystem::path& project() const { return project_; }

 private:
  std::string revision_;
  std::string commit_;
  PrivateDirectory directory_;
  std::filesystem::path project_;
};

}  // namespace tool
