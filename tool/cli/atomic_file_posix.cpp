#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "tool/base/directory_at.h"
#include "tool/cli/atomic_file.h"
#include "tool/manifest/errors.h"

namespace tool {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void refuse(std::string_view what, const fs::path& path, std::string_view why) {
  throw InvalidArgument(fmt::format("cannot write {} to \"{}\": {}", what, path.string(), why));
}

// What stands at a refused path, worded to follow "it is".
std::string_view kind_of(mode_t mode) {
  if (S_ISLNK(mode)) {
    return "a symbolic link";
  }
  if (S_ISFIFO(mode)) {
    return "a FIFO";
  }
  if (S_ISSOCK(mode)) {
    return "a socket";
  }
  return "a device";
}

constexpr std::string_view kPlanted =
    "inside the project, where a checkout may have planted it; remove it, or write the report "
    "elsewhere";

// The path from the project's directory when `path` lies inside it, by its names as written
// or, through the user's own links, by where it really is. Nothing when it lies outside.
std::optional<std::pair<fs::path, fs::path>> place_in(const fs::path& path,
                                                      const fs::path& project) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error).lexically_normal();
  if (error) {
    return std::nullopt;
  }
  const auto inside = [](const fs::path& relative) {
    return !relative.empty() && *relative.begin() != "..";
  };
  if (fs::path relative = absolute.lexically_relative(project); inside(relative)) {
    return std::pair(project, relative);
  }
  const fs::path real_project = fs::canonical(project, error);
  if (error) {
    return std::nullopt;
  }
  const fs::path real_directory = fs::weakly_canonical(absolute.parent_path(), error);
  if (error) {
    return std::nullopt;
  }
  if (fs::path relative = real_directory.lexically_relative(real_project); inside(relative)) {
    return std::pair(real_project, (relative / absolute.filename()).lexically_normal());
  }
  return std::nullopt;
}

}  // namespace

AtomicFile::AtomicFile(fs::path path, const std::optional<fs::path>& project, std::string_view what)
    : path_(std::move(path)), what_(what) {
  const auto place = project ? place_in(path_, *project) : std::nullopt;
  if (place) {
    open_inside(place->first, place->second);
  } else {
    open_outside();
  }
}

// Each directory from the project's down is opened from the one before it, never through a
// link, and the file itself is looked at without following one: a link planted anywhere on
// the way could lead the report onto any file the user may write.
void AtomicFile::open_inside(const fs::path& project, const fs::path& relative) {
  if (!relative.has_filename() || relative == ".") {
    refuse(what_, path_, "it is a directory");
  }
  directory_ = FileDescriptor(::open(project.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory_.is_open()) {
    refuse(what_, path_, std::strerror(errno));
  }
  fs::path reached;
  for (const auto& name : relative.parent_path()) {
    reached /= name;
    FileDescriptor next = open_directory_at(directory_.get(), name.string(), false);
    if (!next.is_open()) {
      if (errno == ELOOP) {
        refuse(what_, path_,
               fmt::format("\"{}\" is a symbolic link {}", reached.string(), kPlanted));
      }
      refuse(what_, path_, std::strerror(errno));
    }
    directory_ = std::move(next);
  }
  const std::string name = relative.filename().string();

  struct stat info {};

  if (::fstatat(directory_.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) {
      refuse(what_, path_, std::strerror(errno));
    }
    make_temporary(name, nullptr);
    return;
  }
  if (S_ISDIR(info.st_mode)) {
    refuse(what_, path_, "it is a directory");
  }
  if (!S_ISREG(info.st_mode)) {
    refuse(what_, path_, fmt::format("it is {} {}", kind_of(info.st_mode), kPlanted));
  }
  // Replacing the file would part it from its other names without a word; writing into it
  // would write into whatever file a checkout linked there.
  if (info.st_nlink > 1) {
    refuse(what_, path_, fmt::format("it has {} hard links {}", info.st_nlink, kPlanted));
  }
  make_temporary(name, &info);
}

void AtomicFile::open_outside() {
  std::error_code error;
  const auto status = fs::status(path_, error);
  if (fs::is_directory(status)) {
    refuse(what_, path_, "it is a directory");
  }
  // A device or a pipe (/dev/stdout, a FIFO a reader waits on) is written as it is: renaming
  // a file over it would replace it, not write to it.
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) {
      refuse(what_, path_, std::strerror(errno));
    }
    return;
  }
  // The user's link is followed: the file it leads to is replaced, and the link stays.
  const fs::path target = fs::exists(status) ? fs::canonical(path_, error) : path_;

  struct stat info {};

  const bool exists = !error && ::stat(target.c_str(), &info) == 0;
  if (exists && info.st_nlink > 1) {
    fd_ = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd_ < 0) {
      refuse(what_, path_, std::strerror(errno));
    }
    return;
  }
  // Beside the file, so that the rename stays on one file system and is atomic.
  const fs::path directory = target.parent_path().empty() ? "." : target.parent_path();
  directory_ = FileDescriptor(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory_.is_open()) {
    refuse(what_, path_, std::strerror(errno));
  }
  make_temporary(target.filename().string(), exists ? &info : nullptr);
}

void AtomicFile::make_temporary(const std::string& name, const struct stat* replaced) {
  // A new report is as readable as any file its user writes (0666 less the umask).
  temporary_.emplace(directory_.get(), name, 0666);
  if (!temporary_->is_open()) {
    const int error = errno;
    temporary_.reset();
    refuse(what_, path_, std::strerror(error));
  }
  if (replaced != nullptr) {
    // The owner first, since a change of owner may clear mode bits. Only root may give a file
    // away; others keep their own, and the old group where they belong to it. No set-id bit
    // is carried over to a report.
    const int fd = temporary_->descriptor();
    if (::fchown(fd, replaced->st_uid, replaced->st_gid) != 0) {
      [[maybe_unused]] const int kept = ::fchown(fd, static_cast<uid_t>(-1), replaced->st_gid);
    }
    ::fchmod(fd, replaced->st_mode & 0777);
  }
}

std::optional<std::string> AtomicFile::commit() {
  if (!temporary_) {
    return std::nullopt;
  }
  if (const int error = temporary_->replace(); error != 0) {
    return fmt::format("{}: {}", path_.string(), std::strerror(error));
  }
  return std::nullopt;
}

}  // namespace tool
