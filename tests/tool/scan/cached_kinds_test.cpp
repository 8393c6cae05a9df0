// What a cache that lies about kinds can make of the walk. The cache may be anyone's who ran
// code in the working copy before: a listing it holds stands only when each of its names is
// the kind it says, a link at the name not followed, and where one slips by, the walk still
// opens a listed name without following a link in its place.
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tool/scratch.h"
#include "tool/cache/file_cache.h"
#include "tool/cache/file_stamp.h"
#include "tool/scan/check_cache.h"
#include "tool/scan/directory.h"
#include "tool/scan/project_files.h"
#include "tool/scan/read_file.h"
#include "tool/scan/walk.h"

namespace {

namespace fs = std::filesystem;

using tool::EntryKind;
using tool::FileStamp;
using tool::Holding;
using tool::LastLink;

// Later than any stamp of the tree, so that only a stamp's change makes an entry fail.
constexpr std::int64_t kBegunLater = std::int64_t{1} << 62;

const std::string kLoop = std::strerror(ELOOP);

// Enough names that no entry of a cache vouches for to have the directory listed instead of
// each name looked at.
const std::vector<tool::ListedName> kNoLanguage = {
    {"n0.dat", EntryKind::kFile}, {"n1.dat", EntryKind::kFile}, {"n2.dat", EntryKind::kFile},
    {"n3.dat", EntryKind::kFile}, {"n4.dat", EntryKind::kFile}, {"n5.dat", EntryKind::kFile},
    {"n6.dat", EntryKind::kFile}, {"n7.dat", EntryKind::kFile}, {"n8.dat", EntryKind::kFile}};

class CachedKinds : public testing::Test {
 protected:
  // src: a file, a link to it, a directory, a link to that, links to a directory and a file
  // outside the project, and files of no language.
  void SetUp() override {
    for (const auto& name : kNoLanguage) {
      project_.write("src/" + name.name, "");
    }
    project_.write("src/a.rs", "// [impl->R-1]\n");
    project_.write("src/d/b.rs", "// [impl->R-1]\n");
    outside_.write("c.rs", "// [impl->R-OUTSIDE]\n");
    fs::create_symlink("a.rs", in("src/alias.rs"));
    fs::create_directory_symlink("d", in("src/linked"));
    fs::create_directory_symlink(outside_.path(), in("src/escape"));
    fs::create_symlink(outside_.path() / "c.rs", in("src/escape.rs"));
    project_fd_ = ::open(project_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_LE(0, project_fd_);
  }

  void TearDown() override { ::close(project_fd_); }

  fs::path in(std::string_view relative) const { return project_.path() / relative; }

  // The stamp of what `relative` is or leads to.
  FileStamp stamp_of(const std::string& relative) const {
    const auto stamp = fs::is_directory(in(relative))
                           ? tool::directory_stamp_at(project_fd_, relative)
                           : tool::stamp_at(project_fd_, relative);
    EXPECT_TRUE(stamp) << relative;
    return stamp.value_or(FileStamp{});
  }

  // A cache of `files` and of listings of the given names, each path stamped as the tree
  // stands.
  tool::FileCache cache_of(
      const std::vector<std::string>& files,
      const std::vector<std::pair<std::string, std::vector<tool::ListedName>>>& listings) const {
    std::vector<tool::CacheRecord> records;
    for (const auto& path : files) {
      records.push_back({&path, stamp_of(path), tool::Language::kRust});
    }
    std::vector<std::string> stored;
    stored.reserve(listings.size());
    std::vector<tool::ListingRecord> listing_records;
    for (const auto& [path, names] : listings) {
      stored.push_back(tool::stored_names(names));
      listing_records.push_back({path, stamp_of(path), stored.back()});
    }
    auto decoded = tool::decode_cache(tool::encode_cache(11, kBegunLater, records, listing_records),
                                      11, tool::StageTable::kBuiltInCount);
    EXPECT_TRUE(std::holds_alternative<tool::FileCache>(decoded));
    return std::move(std::get<tool::FileCache>(decoded));
  }

  tool_test::ScratchDir project_;
  tool_test::ScratchDir outside_;
  int project_fd_ = -1;
};

TEST_F(CachedKinds, ListingHoldsOnlyWhenEveryNameIsTheKindItSays) {
  struct Row {
    std::string_view what;
    std::vector<tool::ListedName> names;
    Holding holding;
  };

  const Row kRows[] = {
      {"true kinds",
       {{"a.rs", EntryKind::kFile},
        {"alias.rs", EntryKind::kLink},
        {"d", EntryKind::kDirectory},
        {"escape", EntryKind::kLink},
        {"escape.rs", EntryKind::kLink},
        {"linked", EntryKind::kLink}},
       Holding::kYes},
      {"a link out called a directory", {{"escape", EntryKind::kDirectory}}, Holding::kNo},
      {"a link out called a file", {{"escape.rs", EntryKind::kFile}}, Holding::kNo},
      {"a link inside called a directory", {{"linked", EntryKind::kDirectory}}, Holding::kNo},
      {"a link inside called a file", {{"alias.rs", EntryKind::kFile}}, Holding::kNo},
      {"a file called a directory", {{"a.rs", EntryKind::kDirectory}}, Holding::kNo},
      {"a directory called a file", {{"d", EntryKind::kFile}}, Holding::kNo},
      {"a file called a link", {{"a.rs", EntryKind::kLink}}, Holding::kNo},
      {"a file called something else", {{"a.rs", EntryKind::kOther}}, Holding::kNo},
      {"a name that is not there", {{"gone.rs", EntryKind::kFile}}, Holding::kNo},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.what);
    // With the entries of the names' own paths and without, and with few or many names that
    // no entry vouches for: each name is looked at, by its entry, a stat or a listing.
    for (const bool with_entries : {false, true}) {
      for (const bool many : {false, true}) {
        const std::vector<std::string> files =
            with_entries ? std::vector<std::string>{"src/a.rs", "src/alias.rs", "src/escape.rs"}
                         : std::vector<std::string>{};
        std::vector<tool::ListedName> names = row.names;
        if (many) {
          names.insert(names.end(), kNoLanguage.begin(), kNoLanguage.end());
          std::sort(names.begin(), names.end(),
                    [](const auto& a, const auto& b) { return a.name < b.name; });
        }
        std::vector<std::pair<std::string, std::vector<tool::ListedName>>> listings = {
            {"src", names}};
        if (with_entries) {
          listings.push_back({"src/d", {{"b.rs", EntryKind::kFile}}});
          listings.push_back({"src/escape", {{"c.rs", EntryKind::kFile}}});
        }
        const auto check = tool::check_cache(project_fd_, cache_of(files, listings));
        ASSERT_FALSE(check.listings.empty());
        EXPECT_EQ(row.holding, check.listings[0])
            << "with entries: " << with_entries << ", many: " << many;
      }
    }
  }
}

// An entry at a link's path is stamped as what the link leads to, and stands only for a walk
// that follows the link.
TEST_F(CachedKinds, EntryAtALinkStandsOnlyWhereTheLinkIsFollowed) {
  const std::vector<std::string> files = {"src/a.rs", "src/alias.rs", "src/escape.rs"};
  const auto cache = cache_of(files, {{"src/d", {{"b.rs", EntryKind::kFile}}},
                                      {"src/escape", {{"c.rs", EntryKind::kFile}}},
                                      {"src/linked", {{"b.rs", EntryKind::kFile}}}});
  const auto check = tool::check_cache(project_fd_, cache);
  const std::vector<Holding> kFiles = {Holding::kYes, Holding::kThroughLink, Holding::kThroughLink};
  const std::vector<Holding> kListings = {Holding::kYes, Holding::kThroughLink,
                                          Holding::kThroughLink};
  EXPECT_EQ(kFiles, check.files);
  EXPECT_EQ(kListings, check.listings);
  EXPECT_TRUE(tool::stands_for(Holding::kYes, LastLink::kRefuse));
  EXPECT_TRUE(tool::stands_for(Holding::kThroughLink, LastLink::kFollow));
  EXPECT_FALSE(tool::stands_for(Holding::kThroughLink, LastLink::kRefuse));
  EXPECT_FALSE(tool::stands_for(Holding::kNo, LastLink::kFollow));
}

// Were a lying listing to be taken as holding, the walk would still neither list the directory
// outside nor have the file outside opened through the link.
TEST_F(CachedKinds, WalkOpensAListedNameWithoutFollowingALinkThere) {
  // Recalls "src" as holding, whatever stands there.
  struct LyingListings final : tool::KeptListings {
    bool recall(const std::string& shown, LastLink, const Enters& enters,
                const EachName& each) override {
      if (shown != "src") {
        return false;
      }
      if (enters(tool::DirectoryId{1, 1})) {
        each("a.rs", EntryKind::kFile);
        each("escape", EntryKind::kDirectory);
        each("escape.rs", EntryKind::kFile);
      }
      return true;
    }

    void keep(const std::string&, const FileStamp&, const std::vector<tool::ListedName>&) override {
    }
  } listings;

  std::vector<std::pair<std::string, LastLink>> found;
  const auto list = tool::list_files(
      tool::ProjectFiles(project_.path()), {"src"}, tool::ExcludeList({}),
      [&](std::string&& path, LastLink last) { found.emplace_back(std::move(path), last); },
      &listings);
  const std::vector<std::pair<std::string, LastLink>> kFound = {
      {"src/a.rs", LastLink::kRefuse}, {"src/escape.rs", LastLink::kRefuse}};
  EXPECT_EQ(kFound, found);
  EXPECT_TRUE(list.unreadable.empty());
  tool::InputFile file =
      tool::ProjectFiles(project_.path()).open("src/escape.rs", LastLink::kRefuse);
  EXPECT_EQ(kLoop, file.error().value_or(""));
}

// A link refused at the last name is no file (ELOOP) and no directory, which the walk takes
// for one gone since it was listed; links on the way to the last name are followed.
TEST_F(CachedKinds, OnlyTheLinkAtTheLastNameIsRefused) {
  struct Row {
    std::string_view path;
    LastLink last;
    bool opened;
  };

  const Row kRows[] = {
      {"src/a.rs", LastLink::kRefuse, true},       {"src/alias.rs", LastLink::kRefuse, false},
      {"src/alias.rs", LastLink::kFollow, true},   {"src/linked/b.rs", LastLink::kRefuse, true},
      {"src/d", LastLink::kRefuse, true},          {"src/linked", LastLink::kRefuse, false},
      {"src/linked", LastLink::kFollow, true},     {"src/escape", LastLink::kRefuse, false},
      {"src/escape.rs", LastLink::kRefuse, false},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.path);
    const std::string path(row.path);
    if (fs::is_directory(in(path))) {
      const auto listing = tool::list_directory_at(project_fd_, path, row.last);
      EXPECT_FALSE(listing.error);
      EXPECT_EQ(!row.opened, listing.vanished);
      EXPECT_EQ(row.opened, !listing.entries.empty());
    } else {
      tool::InputFile file = tool::ProjectFiles(project_.path()).open(path, row.last);
      std::string contents;
      EXPECT_EQ(row.opened, file.read_all(contents));
      EXPECT_EQ(row.opened ? "" : kLoop, file.error().value_or(""));
    }
  }
}

}  // namespace
