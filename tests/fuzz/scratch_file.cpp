/*
 * Puts bytes on disk for code that reads a path; a failed directory or write aborts the run
 * through require.
 */
#include "tests/fuzz/scratch_file.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/fuzz/violated.h"

namespace fuzz {

ScratchFile::ScratchFile(std::string_view name) {
  std::string directory = (std::filesystem::temp_directory_path() / "fuzz-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so path_ must be built after it.
  require(::mkdtemp(directory.data()) != nullptr, "a scratch directory can be made");
  path_ = directory + "/" + std::string(name);
}

void ScratchFile::write(std::string_view bytes) const {
  std::ofstream out(path_, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Without the flush, an error on buffered bytes would pass unseen in the destructor.
  require(static_cast<bool>(out.flush()), "the scratch file can be written");
}

}  // namespace fuzz
