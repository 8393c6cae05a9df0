#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "harness/source_location.h"

namespace support {

// Creates a fresh scratch directory "qm-issues-{pid}-{nanos}" under the system's
// temporary directory ($TMPDIR when set, else /tmp) and returns its absolute path.
// The directory is made exclusively (mode 0700): a name that exists already is never
// handed out, the clock is read again instead. It is never removed, and every failure
// of the calling case from here on ends with "workspace: {path}". Fails the case on
// error, when the clock stands before 1970, and, naming it, when TMPDIR is not a
// writable directory.
std::filesystem::path make_workspace(
    harness::SourceLocation where = harness::SourceLocation::current());

// The name of the workspace made by process `pid` at the wall-clock reading
// `seconds` and `nanoseconds` after 1970-01-01T00:00:00Z:
// "qm-issues-{pid}-{seconds * 10^9 + nanoseconds}", both in plain decimal. Fails
// the case when the reading stands before 1970.
std::string workspace_name(std::uint32_t pid, std::int64_t seconds, std::int64_t nanoseconds,
                           harness::SourceLocation where = harness::SourceLocation::current());

// Creates the directory that `next_path` names, with mode 0700 and any missing
// ancestor, and returns its path. While the name is taken (by a parallel case, a
// planted directory or a file), asks `next_path` for another: an existing
// directory is never handed out. make_workspace is this with a fresh clock
// reading per name. Fails the case on any other error.
std::filesystem::path create_fresh_directory(
    const std::function<std::filesystem::path()>& next_path,
    harness::SourceLocation where = harness::SourceLocation::current());

// Writes `contents` byte for byte to `relative_path` inside `workspace`, creating
// the parent directories first and truncating an existing file. Fails the case on
// any file error.
void write_file(const std::filesystem::path& workspace, std::string_view relative_path,
                std::string_view contents,
                harness::SourceLocation where = harness::SourceLocation::current());

// Creates the directory `relative_path` inside `workspace` with any missing parent;
// an existing directory is fine. Fails the case on any file error.
void make_directory(const std::filesystem::path& workspace, std::string_view relative_path,
                    harness::SourceLocation where = harness::SourceLocation::current());

}  // namespace support
