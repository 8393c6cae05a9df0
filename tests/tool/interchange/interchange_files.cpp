/*
 * Finds the folder of other tools' files through the INTERCHANGE_DIR macro and reads a file of it
 * whole, in binary, throwing when it cannot be opened.
 */
#include "tests/tool/interchange/interchange_files.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tool_test {

std::filesystem::path interchange_dir() {
  return INTERCHANGE_DIR;
}

bool interchange_files_present() {
  std::error_code error;
  // With an error_code, an absent folder gives false instead of an exception.
  return std::filesystem::is_directory(interchange_dir(), error);
}

std::string read_interchange_file(std::string_view relative) {
  const std::filesystem::path path = interchange_dir() / relative;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot open " + path.string());
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace tool_test
