#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <variant>

#include <fmt/format.h>

#include "tool/base/write_all.h"
#include "tool/cache/cache_store.h"

namespace tool {

namespace {

constexpr std::string_view kCacheFile = "files";

// The whole file, mapped, or the reason it cannot be read; ENOENT as nothing at all.
//
// Mapped, not read: copying 15 MB into fresh memory costs a page fault a page, many times
// the cost of mapping the pages the kernel already holds. The cache is only ever replaced by a
// rename, never rewritten in place, so the mapped file does not change under the run.
std::variant<HeldBytes, std::optional<std::string>> map_cache_file(
    const std::filesystem::path& path) {
  // Without O_NONBLOCK, a pipe a checkout put in the cache's place would wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // Nothing there, or a path through a file: no cache yet.
    return errno == ENOENT || errno == ENOTDIR ? std::nullopt
                                               : std::optional<std::string>(std::strerror(errno));
  }

  struct stat info {};

  if (::fstat(fd, &info) != 0) {
    const std::string reason = std::strerror(errno);
    ::close(fd);
    return std::optional<std::string>(reason);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return std::optional<std::string>("not a regular file");
  }
  if (info.st_size <= 0) {
    ::close(fd);
    return HeldBytes{};
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  const int mapped_errno = errno;
  ::close(fd);
  if (mapped == MAP_FAILED) {
    return std::optional<std::string>(std::strerror(mapped_errno));
  }
  return HeldBytes{std::string_view(static_cast<const char*>(mapped), size),
                   std::shared_ptr<const void>(mapped, [size](const void* start) {
                     ::munmap(const_cast<void*>(start), size);
                   })};
}

void write_gitignore(const std::filesystem::path& directory) {
  const auto path = directory / ".gitignore";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd >= 0) {
    write_all(fd, "# Written by quillmark: its cache, never to be committed.\n*\n");
    ::close(fd);
  }
}

}  // namespace

LoadedCache load_cache(const std::filesystem::path& directory, std::uint64_t identity) {
  auto read = map_cache_file(directory / kCacheFile);
  const auto ignored = [&](std::string_view reason) {
    return LoadedCache{std::nullopt,
                       fmt::format("the cache was ignored and is rebuilt: {}", reason)};
  };
  if (const auto* failed = std::get_if<std::optional<std::string>>(&read)) {
    return *failed ? ignored(**failed) : LoadedCache{};
  }
  auto decoded = decode_cache(std::get<HeldBytes>(std::move(read)), identity);
  if (auto* reason = std::get_if<std::string>(&decoded)) {
    return ignored(*reason);
  }
  return LoadedCache{std::move(std::get<FileCache>(decoded)), std::nullopt};
}

void save_cache(const std::filesystem::path& directory,
                const std::function<void(const ByteSink&)>& write) {
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) {
    return;
  }
  write_gitignore(directory);
  std::string temporary = (directory / fmt::format(".{}.XXXXXX", kCacheFile)).string();
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    return;
  }
  bool written = true;
  write([&](std::string_view block) { written = written && write_all(fd, block); });
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temporary.c_str(), (directory / kCacheFile).c_str()) != 0) {
    ::unlink(temporary.c_str());
  }
}

}  // namespace tool
