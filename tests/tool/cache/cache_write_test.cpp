// A cache write that the system fails midway: the cache that was there stays, whole, and
// nothing of the failed write is left in its folder.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tool/scratch.h"
#include "tool/base/write_all.h"
#include "tool/cache/cache_store.h"
#include "tool/cache/file_cache.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kIdentity = 7;

// How many bytes the stand-in writes before it fails, and with what.
struct WriteFault {
  std::size_t bytes_before = 0;
  int error = 0;
};

WriteFault g_fault;
std::size_t g_written = 0;

bool failing_write(int fd, std::string_view bytes) {
  const std::size_t room = g_fault.bytes_before - std::min(g_fault.bytes_before, g_written);
  if (bytes.size() <= room) {
    g_written += bytes.size();
    return tool::write_all(fd, bytes);
  }
  g_written += room;
  tool::write_all(fd, bytes.substr(0, room));
  errno = g_fault.error;
  return false;
}

// A cache of one listing, told apart from another by when its run began.
void save(const tool::CacheFolder& folder, std::int64_t begun,
          tool::WriteBlock write_block = tool::write_all) {
  static const std::string kNames =
      tool::stored_names({{"a.rs", tool::EntryKind::kFile}, {"d", tool::EntryKind::kDirectory}});
  tool::save_cache(
      folder,
      [&](const tool::ByteSink& sink) {
        tool::encode_cache(kIdentity, begun, {}, {{"src", {4096, 1, 1, 70, 1}, kNames}}, sink);
      },
      write_block);
}

std::vector<std::string> names_in(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(CacheWrite, AFailedWriteLeavesTheCacheThatWasThere) {
  struct Row {
    const char* what;
    WriteFault fault;
  };

  const Row rows[] = {
      {"a full disk at the first byte", {0, ENOSPC}},
      {"a full disk midway", {24, ENOSPC}},
      {"a quota reached midway", {24, EDQUOT}},
      {"an input/output error midway", {24, EIO}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const tool_test::ScratchDir base;
    const tool::CacheFolder folder{base.path(), {}};
    save(folder, 100);
    const std::vector<std::string> before = names_in(base.path());
    g_fault = row.fault;
    g_written = 0;
    save(folder, 200, failing_write);
    EXPECT_EQ(before, names_in(base.path()));
    const tool::LoadedCache loaded =
        tool::load_cache(folder, kIdentity, tool::StageTable::kBuiltInCount);
    EXPECT_FALSE(loaded.note.has_value());
    ASSERT_TRUE(loaded.cache.has_value());
    EXPECT_EQ(100, loaded.cache->begun_ns());
    EXPECT_EQ(1U, loaded.cache->listing_count());
  }
}

}  // namespace
