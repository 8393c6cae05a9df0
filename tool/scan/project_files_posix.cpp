#include <fcntl.h>

#include <algorithm>
#include <cerrno>

#include <fmt/format.h>

#include "tool/scan/project_files.h"

namespace tool {

namespace fs = std::filesystem;

namespace {

bool climbs_out(const std::string& relative) {
  const fs::path written(relative);
  const fs::path normal = written.lexically_normal();
  return relative.empty() || written.is_absolute() || (!normal.empty() && *normal.begin() == "..");
}

fs::path real_path_of(const fs::path& root, ProjectFiles::ResolvePath resolve) {
  std::error_code error;
  fs::path real = resolve(root, error);
  return error ? fs::absolute(root, error).lexically_normal() : real;
}

}  // namespace

fs::file_status path_status(const fs::path& path, LastLink last, std::error_code& error) {
  return last == LastLink::kRefuse ? fs::symlink_status(path, error) : fs::status(path, error);
}

fs::path resolve_path(const fs::path& path, std::error_code& error) {
  return fs::canonical(path, error);
}

bool is_within(const fs::path& path, const fs::path& directory) {
  const auto [end, unused] =
      std::mismatch(directory.begin(), directory.end(), path.begin(), path.end());
  return end == directory.end();
}

ProjectFiles::ProjectFiles(const fs::path& root, std::uint64_t size_limit, OpenBeneath open_beneath,
                           ListBeneath list_beneath, StatusOf status_of, ResolvePath resolve_of)
    : root_(root),
      real_root_(real_path_of(root, resolve_of)),
      directory_(open_path(root.string(), O_RDONLY | O_DIRECTORY)),
      size_limit_(size_limit),
      open_beneath_(open_beneath),
      list_beneath_(list_beneath),
      status_of_(status_of),
      resolve_of_(resolve_of) {}

fs::path ProjectFiles::whole_path(const fs::path& relative) const {
  return relative.empty() ? root_ : root_ / relative;
}

fs::file_status ProjectFiles::status(const fs::path& relative, LastLink last,
                                     std::error_code& error) const {
  return status_of_(whole_path(relative), last, error);
}

fs::path ProjectFiles::resolve(const fs::path& relative, std::error_code& error) const {
  return resolve_of_(whole_path(relative), error);
}

bool ProjectFiles::is_link(const std::string& relative) const {
  const int saved = errno;
  std::error_code error;
  const bool link = fs::is_symlink(status(relative, LastLink::kRefuse, error));
  errno = saved;
  return link;
}

DirectoryListing ProjectFiles::list(const std::string& shown, LastLink last) const {
  // From the project's directory, when it could be opened: a directory deep in a tree is then
  // looked up from there, not from the file system's root.
  if (directory_.is_open()) {
    return list_beneath_(directory_.get(), shown, last);
  }
  return list_directory(shown == "." ? root_.string() : root_.string() + "/" + shown);
}

InputFile ProjectFiles::open(const std::string& relative, LastLink last) const {
  if (climbs_out(relative)) {
    return InputFile::leading_out(fmt::format(
        "\"{}\" leads out of the project (paths are relative to the project root)", relative));
  }
  if (directory_.is_open()) {
    FileDescriptor file = open_beneath_(directory_.get(), relative, kInputFlags | open_flags(last));
    // Held beneath the project the path opened, or failed for a reason of its own; a link
    // refused at the last name is such a reason.
    if (file.is_open() || (errno != EXDEV && errno != ENOSYS && errno != ELOOP) ||
        (errno == ELOOP && last == LastLink::kRefuse && is_link(relative))) {
      return InputFile(std::move(file), size_limit_);
    }
  }
  // An absolute link, one round a loop, one out of the project, or a system that cannot hold
  // a path beneath a directory: where the path really leads decides, as it does for the walk.
  if (last == LastLink::kRefuse && is_link(relative)) {
    errno = ELOOP;
    return InputFile(FileDescriptor(), size_limit_);
  }
  std::error_code error;
  const fs::path real = resolve(relative, error);
  if (error) {
    errno = error.value();
    return InputFile(FileDescriptor(), size_limit_);
  }
  if (!is_within(real, real_root_)) {
    return InputFile::leading_out(
        fmt::format("the link leads out of the project, to {}", real.string()));
  }
  return InputFile(open_path(real.string(), kInputFlags | O_NOFOLLOW), size_limit_);
}

std::optional<std::string> ProjectFiles::read(const std::string& relative,
                                              std::string& contents) const {
  InputFile file = open(relative);
  if (!file.read_all(contents)) {
    return file.error();
  }
  return std::nullopt;
}

}  // namespace tool
