#pragma once

#include <filesystem>
#include <string_view>

namespace support {

// Creates a fresh scratch directory "qm-issues-{pid}-{nanos}" under the system's
// temporary directory and returns its absolute path. The directory is made
// exclusively (mode 0700): a name that exists already is never handed out, the
// clock is read again instead. It is never removed. Fails the case on error.
std::filesystem::path make_workspace();

// Writes `contents` byte for byte to `relative_path` inside `workspace`, creating
// the parent directories first and truncating an existing file. Fails the case on
// any file error.
void write_file(const std::filesystem::path& workspace, std::string_view relative_path,
                std::string_view contents);

// Creates the directory `relative_path` inside `workspace` with any missing parent;
// an existing directory is fine. Fails the case on any file error.
void make_directory(const std::filesystem::path& workspace, std::string_view relative_path);

}  // namespace support
