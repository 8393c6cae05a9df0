#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "tool/base/file_descriptor.h"
#include "tool/base/write_all.h"
#include "tool/diff/write_blobs.h"

namespace tool {

namespace fs = std::filesystem;

namespace {

// A link's target is a path: a blob longer than any path is no link a checkout would make.
constexpr std::uint64_t kLongestLink = 4096;

// The output of cat-file, read forward a block at a time.
class BatchReader {
 public:
  explicit BatchReader(int fd) : fd_(fd) {}

  // The next line, without its "\n".
  std::string line() {
    std::string text;
    for (;;) {
      fill();
      const auto* end = static_cast<const char*>(std::memchr(block_ + begin_, '\n', end_ - begin_));
      if (end != nullptr) {
        const auto length = static_cast<std::size_t>(end - (block_ + begin_));
        text.append(block_ + begin_, length);
        begin_ += length + 1;
        return text;
      }
      text.append(block_ + begin_, end_ - begin_);
      begin_ = end_;
      if (text.size() > 1024) {
        throw truncated();
      }
    }
  }

  // Hands the next `size` bytes to `sink`, a block at a time.
  template <class Sink>
  void take(std::uint64_t size, Sink sink) {
    while (size > 0) {
      fill();
      const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(size, end_ - begin_));
      sink(std::string_view(block_ + begin_, length));
      begin_ += length;
      size -= length;
    }
  }

 private:
  void fill() {
    if (begin_ < end_) {
      return;
    }
    ssize_t got = 0;
    do {
      got = ::read(fd_, block_, sizeof block_);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
      throw truncated();
    }
    begin_ = 0;
    end_ = static_cast<std::size_t>(got);
  }

  static std::runtime_error truncated() {
    return std::runtime_error("git cat-file ended before it wrote every object asked for");
  }

  int fd_;
  char block_[1 << 16];
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

// "<object> SP <type> SP <size>" for `entry`'s object: its size.
std::uint64_t object_size(const std::string& header, const TreeEntry& entry) {
  const std::string expected = entry.object + " blob ";
  std::uint64_t size = 0;
  if (header.starts_with(expected)) {
    const char* first = header.data() + expected.size();
    const char* last = header.data() + header.size();
    const auto [end, error] = std::from_chars(first, last, size);
    if (error == std::errc() && end == last) {
      return size;
    }
  }
  throw std::runtime_error(
      fmt::format("git cat-file cannot give the blob of \"{}\": {}", entry.path, header));
}

void make_parents(const fs::path& file) {
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  if (error) {
    throw std::runtime_error(fmt::format("cannot make the directory of \"{}\": {}",
                                         file.parent_path().string(), error.message()));
  }
}

void write_file(BatchReader& batch, std::uint64_t size, const fs::path& file) {
  FileDescriptor out(
      ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!out.is_open()) {
    throw std::runtime_error(
        fmt::format("cannot write \"{}\": {}", file.string(), std::strerror(errno)));
  }
  batch.take(size, [&](std::string_view bytes) {
    if (!write_all(out.get(), bytes)) {
      throw std::runtime_error(
          fmt::format("cannot write \"{}\": {}", file.string(), std::strerror(errno)));
    }
  });
}

}  // namespace

void write_blobs(int batch_fd, const std::vector<TreeEntry>& entries, const fs::path& directory) {
  // Every directory first, while no link is there for a path to pass through.
  for (const TreeEntry& entry : entries) {
    make_parents(directory / entry.path);
  }
  BatchReader batch(batch_fd);
  std::vector<std::pair<fs::path, std::string>> links;
  for (const TreeEntry& entry : entries) {
    const std::uint64_t size = object_size(batch.line(), entry);
    const fs::path place = directory / entry.path;
    if (entry.kind == TreeEntryKind::kFile) {
      write_file(batch, size, place);
    } else {
      std::string target;
      batch.take(size, [&](std::string_view bytes) {
        if (target.size() + bytes.size() <= kLongestLink) {
          target += bytes;
        }
      });
      // A target with a NUL or longer than a path is no link; it is left out.
      if (size <= kLongestLink && target.find('\0') == std::string::npos && !target.empty()) {
        links.emplace_back(place, std::move(target));
      }
    }
    batch.take(1, [](std::string_view) {});
  }
  for (const auto& [place, target] : links) {
    if (::symlink(target.c_str(), place.c_str()) != 0) {
      throw std::runtime_error(
          fmt::format("cannot write the link \"{}\": {}", place.string(), std::strerror(errno)));
    }
  }
}

}  // namespace tool
