// Opening the project's files: what a checkout can name, and which of it is read.
#include "tool/scan/project_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/tool/scratch.h"
#include "tool/base/byte_size.h"
#include "tool/scan/read_manifest.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSecret = "outside-secret-5f9c2e";

// A system whose openat2 is missing, or forbidden by a container's filter.
tool::FileDescriptor without_openat2(int, const std::string&, int) {
  errno = ENOSYS;
  return tool::FileDescriptor();
}

// A project, and a directory beside it whose file holds a marker that must never be read.
class ProjectFilesTest : public testing::Test {
 protected:
  ProjectFilesTest() {
    outside_.write("secret.txt", kSecret);
    project_.write("inside.txt", "inside\n");
    project_.write("src/a.txt", "a\n");
  }

  void link(const std::string& relative, const fs::path& target) const {
    fs::create_directories((project_.path() / relative).parent_path());
    fs::create_symlink(target, project_.path() / relative);
  }

  fs::path real_outside() const { return fs::canonical(outside_.path()); }

  tool_test::ScratchDir project_;
  tool_test::ScratchDir outside_;
};

// Every way out is refused unopened, with where it leads and never what is there; links that
// stay inside, relative or absolute, are followed.
TEST_F(ProjectFilesTest, RefusesEveryWayOutAndFollowsLinksThatStayInside) {
  link("up.txt", "../" + outside_.path().filename().string() + "/secret.txt");
  link("absolute.txt", outside_.path() / "secret.txt");
  link("environ.txt", "/proc/self/environ");
  link("out", outside_.path());
  link("src/sibling.txt", "a.txt");
  link("src/absolute_inside.txt", project_.path() / "inside.txt");
  link("src/climbing_inside.txt", "../inside.txt");

  struct Row {
    std::string path;
    // Empty for a file that opens; "{outside}" stands for the outside directory's real path.
    std::string error;
    std::string contents;
  };

  const std::string leads_out = "the link leads out of the project, to {outside}";
  const Row rows[] = {
      {"inside.txt", "", "inside\n"},
      {"src/sibling.txt", "", "a\n"},
      {"src/absolute_inside.txt", "", "inside\n"},
      {"src/climbing_inside.txt", "", "inside\n"},
      {"src/../inside.txt", "", "inside\n"},
      {"up.txt", leads_out + "/secret.txt", ""},
      {"absolute.txt", leads_out + "/secret.txt", ""},
      {"out/secret.txt", leads_out + "/secret.txt", ""},
      {"../secret.txt",
       "\"../secret.txt\" leads out of the project (paths are relative to the project root)", ""},
      {"/proc/self/environ",
       "\"/proc/self/environ\" leads out of the project (paths are relative to the project root)",
       ""},
  };
  // The same with the system's openat2 and without it, where the real path decides.
  for (const auto opener : {tool::ProjectFiles::OpenBeneath(tool::open_beneath), without_openat2}) {
    const tool::ProjectFiles project(project_.path(), tool::kDefaultFileSizeLimit, opener);
    for (const Row& row : rows) {
      SCOPED_TRACE(row.path);
      std::string contents;
      const auto error = project.read(row.path, contents);
      std::string expected = row.error;
      if (const auto at = expected.find("{outside}"); at != std::string::npos) {
        expected.replace(at, 9, real_outside().string());
      }
      EXPECT_EQ(row.error.empty() ? std::nullopt : std::optional(expected), error);
      EXPECT_EQ(row.contents, contents);
      EXPECT_EQ(!row.error.empty(), project.open(row.path).leads_out());
    }
  }
  const tool::ProjectFiles project(project_.path());
  // /proc/self is itself a link: where it leads depends on the reader, so only its refusal and
  // the absence of what it holds are checked.
  std::string contents;
  const auto error = project.read("environ.txt", contents);
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->starts_with("the link leads out of the project, to /proc/")) << *error;
  EXPECT_EQ("", contents);
}

TEST_F(ProjectFilesTest, RefusesWhatIsNoRegularFileWithoutWaiting) {
  ASSERT_EQ(0, ::mkfifo((project_.path() / "pipe.xml").c_str(), 0600));
  link("null.xml", "/dev/zero");
  const tool::ProjectFiles project(project_.path());
  std::string contents;
  EXPECT_EQ("not a regular file", project.read("pipe.xml", contents));
  EXPECT_EQ("not a regular file", project.read("src", contents));
  // A device is outside the project before it is anything else.
  EXPECT_EQ("the link leads out of the project, to /dev/zero", project.read("null.xml", contents));
}

// The size is known before anything is read: a file at the limit is read, one byte more is not.
TEST_F(ProjectFilesTest, HoldsNoFileLargerThanTheLimit) {
  project_.write("at_limit.xml", std::string(1024, 'x'));
  project_.write("past_limit.xml", std::string(1025, 'x'));
  const tool::ProjectFiles project(project_.path(), 1024);
  std::string contents;
  EXPECT_EQ(std::nullopt, project.read("at_limit.xml", contents));
  EXPECT_EQ(1024U, contents.size());
  EXPECT_EQ("larger than the limit of 1 KiB (--max-file-size sets it)",
            project.read("past_limit.xml", contents));
  EXPECT_EQ("", contents);
}

TEST_F(ProjectFilesTest, AManifestThatLeadsOutIsRefusedUnread) {
  outside_.write("quillmark.toml", fmt::format("[[requirements]]\nid = \"{}\"\n", kSecret));
  link("quillmark.toml", outside_.path() / "quillmark.toml");
  try {
    tool::read_manifest(tool::ProjectFiles(project_.path()));
    FAIL() << "no error";
  } catch (const tool::ManifestError& error) {
    EXPECT_EQ(fmt::format("quillmark.toml: cannot read: the link leads out of the project, to "
                          "{}/quillmark.toml",
                          real_outside().string()),
              error.what());
  }
}

TEST(ByteSize, ReadsWholeNumbersOfBinaryUnits) {
  struct Row {
    std::string_view text;
    std::optional<std::uint64_t> size;
  };

  constexpr Row kRows[] = {
      {"4096", 4096},
      {"64KiB", 64 << 10},
      {"64K", 64 << 10},
      {"256MiB", std::uint64_t{256} << 20},
      {"1GiB", std::uint64_t{1} << 30},
      {"3G", std::uint64_t{3} << 30},
      {"", std::nullopt},
      {"0", std::nullopt},
      {"MiB", std::nullopt},
      {"1.5GiB", std::nullopt},
      {"-1", std::nullopt},
      {"12 MiB", std::nullopt},
      {"1TiB", std::nullopt},
      {"4294967296G", std::nullopt},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(row.size, tool::parse_byte_size(row.text));
  }
  EXPECT_EQ("256 MiB", tool::format_byte_size(std::uint64_t{256} << 20));
  EXPECT_EQ("1 GiB", tool::format_byte_size(std::uint64_t{1} << 30));
  EXPECT_EQ("1536 KiB", tool::format_byte_size(1536 << 10));
  EXPECT_EQ("1000 bytes", tool::format_byte_size(1000));
}

}  // namespace
