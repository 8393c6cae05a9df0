/*
 * Keeps the cache of a directory in one file, read whole and replaced whole. load_cache reads the
 * bytes, passes them to decode_cache and turns a failure into a note, while a missing file yields
 * an empty result without one. save_cache fills a temporary file next to the real one and renames
 * it into place, giving up silently when a step fails.
 */
#include <fcntl.h>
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

// The whole file, or the reason it cannot be read; ENOENT as nothing at all.
std::variant<std::string, std::optional<std::string>> read_cache_file(
    const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Nothing there, or a path through a file: no cache yet.
    return errno == ENOENT || errno == ENOTDIR ? std::nullopt
                                               : std::optional<std::string>(std::strerror(errno));
  }
  std::string bytes;

  struct stat info {};

  // The size is only a hint for the allocation: the loop below reads until read() returns 0,
  // whatever fstat said.
  if (::fstat(fd, &info) == 0 && info.st_size > 0) {
    bytes.reserve(static_cast<std::size_t>(info.st_size));
  }
  char block[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      // Copied before close(), which may overwrite errno.
      const std::string reason = std::strerror(errno);
      ::close(fd);
      // The optional picks the error alternative; a plain string would pass for the file's
      // contents.
      return std::optional<std::string>(reason);
    }
    if (got == 0) {
      break;
    }
    bytes.append(block, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

void write_gitignore(const std::filesystem::path& directory) {
  const auto path = directory / ".gitignore";
  // O_EXCL leaves a .gitignore that is already there as it is.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd >= 0) {
    write_all(fd, "# Written by quillmark: its cache, never to be committed.\n*\n");
    ::close(fd);
  }
}

}  // namespace

LoadedCache load_cache(const std::filesystem::path& directory, std::uint64_t identity) {
  const auto read = read_cache_file(directory / kCacheFile);
  const auto ignored = [&](std::string_view reason) {
    return LoadedCache{std::nullopt,
                       fmt::format("the cache was ignored and is rebuilt: {}", reason)};
  };
  if (const auto* failed = std::get_if<std::optional<std::string>>(&read)) {
    return *failed ? ignored(**failed) : LoadedCache{};
  }
  auto decoded = decode_cache(std::get<std::string>(read), identity);
  if (auto* reason = std::get_if<std::string>(&decoded)) {
    return ignored(*reason);
  }
  return LoadedCache{std::move(std::get<FileCache>(decoded)), std::nullopt};
}

void save_cache(const std::filesystem::path& directory, std::string_view bytes) {
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) {
    return;
  }
  write_gitignore(directory);
  std::string temporary = (directory / fmt::format(".{}.XXXXXX", kCacheFile)).string();
  // mkostemp writes the real name into the string in place; rename and unlink below rely on it.
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    return;
  }
  const bool written = write_all(fd, bytes);
  // Closed even after a failed write, so that the descriptor does not leak, and checked because
  // close() can report a late write error.
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temporary.c_str(), (directory / kCacheFile).c_str()) != 0) {
    ::unlink(temporary.c_str());
  }
}

}  // namespace tool
