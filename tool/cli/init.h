#pragma once

#include <filesystem>
#include <ostream>
#include <stdexcept>

#include "tool/cli/exit.h"

namespace tool {

// A file the run was asked to create could not be written; what() names it and the
// system's reason.
class CannotWrite : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes a commented starter quillmark.toml into `directory`: the directories found there
// as scan roots (leaving out hidden ones and the usual build output) and one example
// requirement, then says on `out` what it wrote. Throws InvalidArgument when a
// quillmark.toml is there already (it is never overwritten), CannotWrite when the file
// cannot be created or written (a partial file is removed).
Exit init_project(const std::filesystem::path& directory, std::ostream& out);

}  // namespace tool
