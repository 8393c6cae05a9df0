/*
 * Builds throwaway project trees for tests and takes them apart again. The constructor picks a
 * unique path and creates it, the writing methods fill it, and the destructor restores owner
 * permissions, tries the library's recursive removal, and falls back to a walk by descriptors if
 * the root still exists. Failures throw while a tree is built but are swallowed while it is
 * destroyed, since a destructor must not throw.
 */
#include "scratch.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tool_test {

namespace fs = std::filesystem;

namespace {

// Removes the tree at `root` one directory at a time through descriptors, going back up
// by "..": its paths may be longer than one call to the system takes, so that
// std::filesystem::remove_all gives up on them.
void remove_deep_tree(const fs::path& root) {
  int directory = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::vector<std::string> names;
  // Each round either goes down into one subdirectory or, when none is left, climbs one level and
  // removes the one it came from. For root/a/b, `names` grows to a, b; then b is removed from a,
  // and a from root. The parent is opened afresh, so its listing starts over and finds the next
  // sibling.
  while (directory >= 0) {
    DIR* listing = ::fdopendir(::dup(directory));
    std::string subdirectory;
    while (const dirent* entry = listing == nullptr ? nullptr : ::readdir(listing)) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") {
        continue;
      }
      // Unlinking fails on a directory, so the first name that resists is the one to enter; others
      // wait for a later round.
      if (::unlinkat(directory, entry->d_name, 0) != 0 && subdirectory.empty()) {
        subdirectory = name;
      }
    }
    if (listing != nullptr) {
      ::closedir(listing);
    }
    if (!subdirectory.empty()) {
      const int child = ::openat(directory, subdirectory.c_str(),
                                 O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      ::close(directory);
      directory = child;
      names.push_back(subdirectory);
      continue;
    }
    if (names.empty()) {
      ::close(directory);
      break;
    }
    const int parent = ::openat(directory, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(directory);
    // A directory that stays would be entered again and again: give up instead.
    if (::unlinkat(parent, names.back().c_str(), AT_REMOVEDIR) != 0) {
      ::close(parent);
      return;
    }
    names.pop_back();
    directory = parent;
  }
  ::rmdir(root.c_str());
}

}  // namespace

ScratchDir::ScratchDir() {
  static std::atomic<unsigned> counter{0};
  const auto nanos = std::chrono::system_clock::now().time_since_epoch().count();
  // The process id separates test programs running side by side, and the counter separates objects
  // of one process that read the same clock value.
  path_ = fs::temp_directory_path() / ("quillmark-test-" + std::to_string(::getpid()) + "-" +
                                       std::to_string(nanos) + "-" + std::to_string(counter++));
  fs::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // Give back permissions a test took away, or the removal stops there.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // A directory is opened up before the increment descends into it. Links are skipped because
    // setting permissions follows them to their target.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(path_, ignored);
  if (fs::exists(path_, ignored)) {
    remove_deep_tree(path_);
  }
}

void ScratchDir::write(std::string_view relative, std::string_view text) const {
  const fs::path file = path_ / relative;
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) {
    throw std::runtime_error("cannot write " + file.string());
  }
}

void ScratchDir::make_dir(std::string_view relative) const {
  fs::create_directories(path_ / relative);
}

void ScratchDir::open_to_everyone() const {
  constexpr auto kRead = fs::perms::group_read | fs::perms::others_read;
  constexpr auto kEnter = fs::perms::group_exec | fs::perms::others_exec;
  // Bits are only added: a 0700 directory becomes 0755, and a 0600 file 0644.
  fs::permissions(path_, kRead | kEnter, fs::perm_options::add);
  for (const auto& entry : fs::recursive_directory_iterator(path_)) {
    if (entry.is_symlink()) {
      continue;
    }
    fs::permissions(entry.path(), entry.is_directory() ? kRead | kEnter : kRead,
                    fs::perm_options::add);
  }
}

}  // namespace tool_test
