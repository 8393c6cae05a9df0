#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "tool/scan/directory.h"
#include "tool/scan/open_path.h"
#include "tool/scan/read_file.h"

namespace tool {

// The largest file held whole in memory unless --max-file-size says otherwise.
inline constexpr std::uint64_t kDefaultFileSizeLimit = std::uint64_t{256} << 20;

// Whether `path` is `directory` or lies below it; both absolute and without links or "..".
bool is_within(const std::filesystem::path& path, const std::filesystem::path& directory);

// What is at `path`, as std::filesystem::status does (or symlink_status, with LastLink::kRefuse).
std::filesystem::file_status path_status(const std::filesystem::path& path, LastLink last,
                                         std::error_code& error);

// Where `path` really leads, every link resolved, as std::filesystem::canonical does.
std::filesystem::path resolve_path(const std::filesystem::path& path, std::error_code& error);

// The project's directory, open once. Every file the tool reads of a project, the manifest,
// the results files its [results] names, the files of the scan and those the language server
// reads again, is opened from here, so that a checkout cannot lead a read out of the project:
// a path that is absolute or climbs out with "..", or that goes through a link to a place
// outside, is refused before anything there is opened. Links that stay inside are followed.
// The walk lists the project's directories from here too, and the roots and the walk take the
// project's real path from here and look at a root or a link by its path from here, so that a
// test can hand all of them one failing system.
class ProjectFiles {
 public:
  // How a path is opened beneath the project's directory: open_beneath, or a test's stand-in
  // for a system without it.
  using OpenBeneath = FileDescriptor (*)(int directory, const std::string& path, int flags);
  // How a directory beneath the project's directory is listed: list_directory_at, or a test's
  // stand-in for a system that fails.
  using ListBeneath = DirectoryListing (*)(int directory, const std::string& path, LastLink last);
  // How a path of the project is looked at by its whole path: path_status, or a test's stand-in.
  using StatusOf = std::filesystem::file_status (*)(const std::filesystem::path& path,
                                                    LastLink last, std::error_code& error);
  // How a path of the project is followed to its real place: resolve_path, or a test's stand-in.
  using ResolvePath = std::filesystem::path (*)(const std::filesystem::path& path,
                                                std::error_code& error);

  // `size_limit` bounds what read_all holds of any one file.
  explicit ProjectFiles(const std::filesystem::path& root,
                        std::uint64_t size_limit = kDefaultFileSizeLimit,
                        OpenBeneath open_beneath = tool::open_beneath,
                        ListBeneath list_beneath = tool::list_directory_at,
                        StatusOf status_of = path_status, ResolvePath resolve_of = resolve_path);

  // The directory that holds quillmark.toml, as it was given.
  const std::filesystem::path& root() const { return root_; }

  // The project root with every link resolved, where the real path of a file must lie.
  const std::filesystem::path& real_root() const { return real_root_; }

  // The project's directory descriptor, or -1 when it could not be opened.
  int directory() const { return directory_.get(); }

  std::uint64_t size_limit() const { return size_limit_; }

  // Opens the project file at `relative` ('/' between names, from the project root) for
  // reading. A path that leads out of the project is refused (leads_out(), with the place it
  // leads to in error()), anything but a regular file as InputFile refuses it.
  // With LastLink::kRefuse a link at the last name is refused too (ELOOP's words), where the
  // walk found a file and not a link it checked.
  InputFile open(const std::string& relative, LastLink last = LastLink::kFollow) const;

  // Lists the project's directory at `shown` ("." for the project's own), opened as `last` says,
  // as list_directory_at does; by its whole path when the project's directory could not be
  // opened.
  DirectoryListing list(const std::string& shown, LastLink last) const;

  // Reads the whole file at `relative` into `contents`, as open and read_all do. Returns
  // nothing on success, otherwise why not, never quoting the file.
  std::optional<std::string> read(const std::string& relative, std::string& contents) const;

  // What is at `relative` ("" for the project root), by its path from the project root, with a
  // link at the last name followed as `last` says; as path_status does.
  std::filesystem::file_status status(const std::filesystem::path& relative, LastLink last,
                                      std::error_code& error) const;

  // Where `relative` ("" for the project root) really leads, as resolve_path does.
  std::filesystem::path resolve(const std::filesystem::path& relative,
                                std::error_code& error) const;

 private:
  std::filesystem::path whole_path(const std::filesystem::path& relative) const;

  // Whether the last name of `relative` is a symbolic link; errno is kept for the caller.
  bool is_link(const std::string& relative) const;

  std::filesystem::path root_;
  std::filesystem::path real_root_;
  FileDescriptor directory_;
  std::uint64_t size_limit_;
  OpenBeneath open_beneath_;
  ListBeneath list_beneath_;
  StatusOf status_of_;
  ResolvePath resolve_of_;
};

}  // namespace tool
