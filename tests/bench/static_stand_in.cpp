// The least a traceability tool must do, as a yardstick for quillmark's start-up: read
// quillmark.toml, walk the project and print a JSON report, nothing parsed or lexed. Linked
// statically, it starts as fast as a program can; the command line is accepted and ignored.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Counts the regular files under the open directory `directory`, closing it.
std::size_t count_files(int directory) {
  DIR* listing = ::fdopendir(directory);
  if (listing == nullptr) {
    ::close(directory);
    return 0;
  }
  std::size_t files = 0;
  while (const dirent* entry = ::readdir(listing)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
      continue;
    }
    if (entry->d_type == DT_DIR) {
      const int child = ::openat(::dirfd(listing), entry->d_name, O_RDONLY | O_DIRECTORY);
      if (child >= 0) {
        files += count_files(child);
      }
    } else if (entry->d_type == DT_REG) {
      ++files;
    }
  }
  ::closedir(listing);
  return files;
}

std::size_t manifest_size() {
  const int manifest = ::open("quillmark.toml", O_RDONLY);
  if (manifest < 0) {
    return 0;
  }
  char buffer[16384];
  std::size_t size = 0;
  for (ssize_t got; (got = ::read(manifest, buffer, sizeof buffer)) > 0;) {
    size += static_cast<std::size_t>(got);
  }
  ::close(manifest);
  return size;
}

}  // namespace

int main() {
  const std::size_t manifest = manifest_size();
  const std::size_t files = count_files(::open(".", O_RDONLY | O_DIRECTORY));
  const std::string report =
      "{\"requirements\": [], \"findings\": [], \"skipped\": [], "
      "\"summary\": {\"requirementCount\": 0, \"manifestBytes\": " +
      std::to_string(manifest) + ", \"filesScanned\": " + std::to_string(files) + "}}\n";
  std::fwrite(report.data(), 1, report.size(), stdout);
  return 0;
}
