// The physical floor under a scan: walks a tree on two threads, reads every regular file
// into a reused buffer and counts its '[' bytes with memchr. Nothing is lexed or matched; a
// scan's time over this one is what its own work costs.
//
//   read_floor [DIRECTORY]   (default: the working directory)
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 2;
constexpr std::size_t kBufferSize = std::size_t{1} << 20;

// The directories still to list, shared by the threads; the walk ends when it is empty and
// no thread is listing one.
class Directories {
 public:
  void push(int directory) {
    {
      const std::lock_guard lock(mutex_);
      pending_.push_back(directory);
    }
    ready_.notify_one();
  }

  // The next directory, or -1 when the walk is over.
  int take() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !pending_.empty() || busy_ == 0; });
    if (pending_.empty()) {
      ready_.notify_all();
      return -1;
    }
    ++busy_;
    const int directory = pending_.back();
    pending_.pop_back();
    return directory;
  }

  void done() {
    {
      const std::lock_guard lock(mutex_);
      --busy_;
    }
    ready_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<int> pending_;
  int busy_ = 0;
};

struct Totals {
  std::size_t files = 0;
  std::size_t bytes = 0;
  std::size_t brackets = 0;
};

void count_brackets(const char* data, std::size_t size, Totals& totals) {
  const char* end = data + size;
  while (const void* found = std::memchr(data, '[', static_cast<std::size_t>(end - data))) {
    ++totals.brackets;
    data = static_cast<const char*>(found) + 1;
  }
}

void read_file(int directory, const char* name, std::vector<char>& buffer, Totals& totals) {
  const int file = ::openat(directory, name, O_RDONLY | O_CLOEXEC);
  if (file < 0) {
    return;
  }
  ++totals.files;
  for (ssize_t got; (got = ::read(file, buffer.data(), buffer.size())) > 0;) {
    totals.bytes += static_cast<std::size_t>(got);
    count_brackets(buffer.data(), static_cast<std::size_t>(got), totals);
  }
  ::close(file);
}

void list(int directory, Directories& directories, std::vector<char>& buffer, Totals& totals) {
  DIR* listing = ::fdopendir(directory);
  if (listing == nullptr) {
    ::close(directory);
    return;
  }
  while (const dirent* entry = ::readdir(listing)) {
    if (entry->d_type == DT_DIR) {
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
        const int child =
            ::openat(::dirfd(listing), entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (child >= 0) {
          directories.push(child);
        }
      }
    } else if (entry->d_type == DT_REG) {
      read_file(::dirfd(listing), entry->d_name, buffer, totals);
    }
  }
  ::closedir(listing);
}

}  // namespace

int main(int argc, char** argv) {
  const char* root = argc > 1 ? argv[1] : ".";
  const int top = ::open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (top < 0) {
    std::perror(root);
    return 1;
  }
  Directories directories;
  directories.push(top);
  std::vector<Totals> totals(kThreads);
  const auto worker = [&](Totals& mine) {
    std::vector<char> buffer(kBufferSize);
    for (int directory; (directory = directories.take()) >= 0;) {
      list(directory, directories, buffer, mine);
      directories.done();
    }
  };
  {
    std::vector<std::jthread> threads;
    for (int i = 1; i < kThreads; ++i) {
      threads.emplace_back(worker, std::ref(totals[static_cast<std::size_t>(i)]));
    }
    worker(totals[0]);
  }
  Totals sum;
  for (const Totals& part : totals) {
    sum.files += part.files;
    sum.bytes += part.bytes;
    sum.brackets += part.brackets;
  }
  std::printf("%zu files, %zu bytes, %zu '[' bytes\n", sum.files, sum.bytes, sum.brackets);
  return 0;
}
