// Edits a fraction of a tree's files in place, as a developer's change would: each chosen file
// gets the byte at its end flipped between a space and a newline, so its size stays and its tags
// do not change. Each call picks other files. The files come from LISTING (one path a line, as
// `find . -type f` prints them), made once, so that a call costs a few milliseconds and not a
// walk of the tree; with fraction 0 it edits nothing and costs a yardstick the same start.
//
//   edit_files LISTING FRACTION
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

bool flip_last_byte(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  const off_t size = ::lseek(fd, 0, SEEK_END);
  char last = 0;
  const bool flipped = size > 0 && ::pread(fd, &last, 1, size - 1) == 1 &&
                       ::pwrite(fd, last == '\n' ? " " : "\n", 1, size - 1) == 1;
  ::close(fd);
  return flipped;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: edit_files LISTING FRACTION\n");
    return 2;
  }
  std::ifstream listing(argv[1]);
  std::vector<std::string> files;
  for (std::string line; std::getline(listing, line);) {
    if (!line.empty()) {
      files.push_back(std::move(line));
    }
  }
  const auto count =
      static_cast<std::size_t>(static_cast<double>(files.size()) * std::atof(argv[2]));
  std::vector<std::string> chosen;
  std::sample(files.begin(), files.end(), std::back_inserter(chosen), count,
              std::mt19937(std::random_device()()));
  for (const auto& path : chosen) {
    if (!flip_last_byte(path)) {
      std::perror(path.c_str());
      return 1;
    }
  }
  return 0;
}
