// The physical floor under a warm re-check: a stat of every path in LISTING (one a line, as
// `find . -mindepth 1` prints them) on two threads, and nothing else. A check that trusts its
// cache only for files whose stamps it has seen cannot do less.
//
//   stat_floor LISTING
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: stat_floor LISTING\n");
    return 2;
  }
  std::ifstream listing(argv[1]);
  std::vector<std::string> paths;
  for (std::string line; std::getline(listing, line);) {
    paths.push_back(std::move(line));
  }
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> found{0};
  const auto stat_some = [&] {
    constexpr std::size_t kAtOnce = 64;
    struct stat info {};

    std::size_t seen = 0;
    for (std::size_t begin = 0; (begin = next.fetch_add(kAtOnce)) < paths.size();) {
      for (std::size_t i = begin; i < std::min(paths.size(), begin + kAtOnce); ++i) {
        seen += ::stat(paths[i].c_str(), &info) == 0 ? 1U : 0U;
      }
    }
    found += seen;
  };
  {
    std::jthread other(stat_some);
    stat_some();
  }
  std::printf("%zu of %zu paths\n", found.load(), paths.size());
  return 0;
}
