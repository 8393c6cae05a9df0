#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "tool/base/temporary_file.h"

namespace tool {

namespace {

constexpr std::string_view kLetters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Six letters no guess foretells: a name another user could predict is a name he can take first.
std::string random_letters() {
  std::array<unsigned char, 6> bytes{};
  if (::getrandom(bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
    // O_EXCL keeps a guessed name harmless; the letters only make a clash unlikely.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      bytes[i] = static_cast<unsigned char>(::getpid() >> (i * 4));
    }
  }
  std::string letters;
  for (const unsigned char byte : bytes) {
    letters += kLetters[byte % kLetters.size()];
  }
  return letters;
}

}  // namespace

TemporaryFile::TemporaryFile(int directory, std::string_view name, mode_t mode)
    : directory_(directory), name_(name) {
  // A clash with another run's file, or with one planted under a guessed name, tries again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary_ = "." + name_ + "." + random_letters();
    fd_ = ::openat(directory_, temporary_.c_str(),
                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd_ >= 0 || errno != EEXIST) {
      break;
    }
  }
  if (fd_ < 0) {
    temporary_.clear();
  }
}

TemporaryFile::~TemporaryFile() {
  if (!placed_ && !temporary_.empty()) {
    ::unlinkat(directory_, temporary_.c_str(), 0);
  }
}

int TemporaryFile::replace() {
  if (::renameat(directory_, temporary_.c_str(), directory_, name_.c_str()) != 0) {
    return errno;
  }
  placed_ = true;
  return 0;
}

int TemporaryFile::place_new() {
  if (::renameat2(directory_, temporary_.c_str(), directory_, name_.c_str(), RENAME_NOREPLACE) ==
      0) {
    placed_ = true;
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    return errno;
  }
  // A file system without RENAME_NOREPLACE: a hard link fails as well on a taken name, and
  // the temporary name goes with the object.
  if (::linkat(directory_, temporary_.c_str(), directory_, name_.c_str(), 0) != 0) {
    return errno;
  }
  return 0;
}

}  // namespace tool
