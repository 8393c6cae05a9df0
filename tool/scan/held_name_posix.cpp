/*
 * Splits a path into its parent directory and last name, opens the parent once, and later looks
 * the name up through that descriptor. When the parent cannot be opened, errno is judged at once
 * and the verdict kept as the answer.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "tool/scan/held_name.h"
#include "tool/scan/vanished.h"

namespace tool {

namespace {

std::string parent_of(const std::string& relative) {
  const auto slash = relative.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  // For "/a" the slash is at 0, and the text before it would be empty, not the root.
  return slash == 0 ? std::string("/") : relative.substr(0, slash);
}

std::string name_of(const std::string& relative) {
  const auto slash = relative.rfind('/');
  return slash == std::string::npos ? relative : relative.substr(slash + 1);
}

}  // namespace

HeldName::HeldName(int start, const std::string& relative)
    : directory_(open_path_at(start, parent_of(relative), O_RDONLY | O_DIRECTORY)),
      name_(name_of(relative)) {
  if (!directory_.is_open()) {
    directory_gone_ = means_vanished(errno);
  }
}

bool HeldName::gone() const {
  if (!directory_.is_open()) {
    return directory_gone_;
  }

  // The link itself is looked at, so a dangling link still counts as present.
  struct stat info {};

  // A directory that has been removed finds no name in it, however its path is used since.
  return ::fstatat(directory_.get(), name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 &&
         means_vanished(errno);
}

}  // namespace tool
