#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <variant>

#include <fmt/format.h>

#include "tool/base/directory_at.h"
#include "tool/base/file_descriptor.h"
#include "tool/base/temporary_file.h"
#include "tool/base/write_all.h"
#include "tool/cache/cache_store.h"

namespace tool {

namespace {

constexpr std::string_view kCacheFile = kFilesCacheName;

// The cache folder, open; or why it is not to be used, for a note; or neither, when it is not
// there (or, when it was to be made, could not be).
struct OpenedFolder {
  FileDescriptor directory;
  std::optional<std::string> refused;
};

OpenedFolder refused(const std::filesystem::path& reached, std::string_view why) {
  return {FileDescriptor(),
          fmt::format("the cache is not used: \"{}\" {}; quillmark keeps its cache only in a "
                      "directory of its own",
                      reached.generic_string(), why)};
}

// Each name beneath the base is opened from the one before it, so that no link planted in
// the checkout, at any of them, leads the cache elsewhere.
OpenedFolder open_folder(const CacheFolder& folder, bool create) {
  if (create && folder.inside.empty()) {
    std::error_code ignored;
    std::filesystem::create_directories(folder.base, ignored);
  }
  FileDescriptor directory(
      ::open(folder.base.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
  std::filesystem::path reached;
  for (const auto& name : folder.inside) {
    if (!directory.is_open()) {
      break;
    }
    reached /= name;
    FileDescriptor next = open_directory_at(directory.get(), name.string(), create);
    if (!next.is_open()) {
      if (errno == ELOOP) {
        return refused(reached, "is a symbolic link");
      }
      if (errno == ENOTDIR) {
        return refused(reached, "is not a directory");
      }
      if (errno != ENOENT && !create) {
        return refused(reached, std::strerror(errno));
      }
      return OpenedFolder{FileDescriptor(), std::nullopt};
    }

    struct stat info {};

    if (::fstat(next.get(), &info) != 0) {
      return OpenedFolder{FileDescriptor(), std::nullopt};
    }
    // Another user's directory may hold what that user wants this run to read, or be
    // emptied of what it writes.
    if (info.st_uid != ::geteuid()) {
      return refused(reached, fmt::format("belongs to user {}, not to user {} who runs quillmark",
                                          info.st_uid, ::geteuid()));
    }
    directory = std::move(next);
  }
  return {std::move(directory), std::nullopt};
}

// The whole file, mapped, or the reason it cannot be read; nothing at all when it is not
// there.
//
// Mapped, not read: copying 15 MB into fresh memory costs a page fault a page, many times
// the cost of mapping the pages the kernel already holds. The cache is only ever replaced by a
// rename, never rewritten in place, so the mapped file does not change under the run.
std::variant<HeldBytes, std::optional<std::string>> map_cache_file(
    int folder, std::string_view name = kCacheFile) {
  // O_NONBLOCK: a FIFO in the cache's place is opened at once, to be refused below, instead
  // of waiting for ever for a writer.
  const std::string file_name(name);
  FileDescriptor file(
      ::openat(folder, file_name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file.is_open()) {
    if (errno == ENOENT) {
      return std::nullopt;
    }
    return std::optional<std::string>(errno == ELOOP ? "it is a symbolic link, not a file"
                                                     : std::strerror(errno));
  }

  struct stat info {};

  if (::fstat(file.get(), &info) != 0) {
    return std::optional<std::string>(std::strerror(errno));
  }
  if (!S_ISREG(info.st_mode)) {
    return std::optional<std::string>("it is not a regular file");
  }
  if (info.st_size <= 0) {
    return HeldBytes{};
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.get(), 0);
  if (mapped == MAP_FAILED) {
    return std::optional<std::string>(std::strerror(errno));
  }
  return HeldBytes{std::string_view(static_cast<const char*>(mapped), size),
                   std::shared_ptr<const void>(mapped, [size](const void* start) {
                     ::munmap(const_cast<void*>(start), size);
                   })};
}

void write_gitignore(int folder) {
  const FileDescriptor file(
      ::openat(folder, ".gitignore", O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (file.is_open()) {
    write_all(file.get(), "# Written by quillmark: its cache, never to be committed.\n*\n");
  }
}

}  // namespace

LoadedCache load_cache(const CacheFolder& folder, std::uint64_t identity, std::size_t stage_count) {
  OpenedFolder opened = open_folder(folder, false);
  if (!opened.directory.is_open()) {
    return LoadedCache{std::nullopt, std::move(opened.refused)};
  }
  auto read = map_cache_file(opened.directory.get());
  const auto ignored = [&](std::string_view reason) {
    return LoadedCache{std::nullopt,
                       fmt::format("the cache was ignored and is rebuilt: {}", reason)};
  };
  if (const auto* failed = std::get_if<std::optional<std::string>>(&read)) {
    return *failed ? ignored(**failed) : LoadedCache{};
  }
  auto decoded = decode_cache(std::get<HeldBytes>(std::move(read)), identity, stage_count);
  if (auto* reason = std::get_if<std::string>(&decoded)) {
    return ignored(*reason);
  }
  return LoadedCache{std::move(std::get<FileCache>(decoded)), std::nullopt};
}

std::optional<std::string> load_cache_file(const CacheFolder& folder, std::string_view name) {
  const OpenedFolder opened = open_folder(folder, false);
  if (!opened.directory.is_open()) {
    return std::nullopt;
  }
  auto read = map_cache_file(opened.directory.get(), name);
  if (const auto* held = std::get_if<HeldBytes>(&read)) {
    return std::string(held->bytes);
  }
  return std::nullopt;
}

void save_cache_file(const CacheFolder& folder, std::string_view name, std::string_view bytes) {
  save_cache(
      folder, [&](const ByteSink& sink) { sink(bytes); }, write_all, name);
}

void save_cache(const CacheFolder& folder, const std::function<void(const ByteSink&)>& write,
                WriteBlock write_block, std::string_view name) {
  const OpenedFolder opened = open_folder(folder, true);
  if (!opened.directory.is_open()) {
    return;
  }
  write_gitignore(opened.directory.get());
  TemporaryFile temporary(opened.directory.get(), name, 0600);
  if (!temporary.is_open()) {
    return;
  }
  bool written = true;
  write([&](std::string_view block) {
    written = written && write_block(temporary.descriptor(), block);
  });
  const bool closed = ::close(temporary.descriptor()) == 0;
  if (written && closed) {
    temporary.replace();
  }
}

}  // namespace tool
