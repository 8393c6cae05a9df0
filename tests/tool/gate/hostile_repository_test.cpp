// --changed-since on a checkout whose every file, git configuration included, an attacker
// wrote: git is asked for the changed files, and nothing else happens.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/tool/report_reading.h"
#include "tests/tool/scratch.h"
#include "tests/tool/spawn.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr std::string_view kManifest =
    "[scan]\nroots = [\"src\"]\n"
    "[[requirements]]\nid = \"REQ-A-001\"\nrequired_stages = [\"impl\"]\n";

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class HostileRepository : public testing::Test {
 protected:
  // Runs the real git in `directory` of the checkout, with an identity of its own, so that
  // no global configuration is needed or touched.
  void git(const fs::path& directory, std::vector<std::string> arguments) const {
    std::vector<std::string> words = {"-c", "user.name=t", "-c", "user.email=t@example.com"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const auto output = tool_test::run_child("/usr/bin/git", words, directory);
    ASSERT_EQ(0, output.exit_code) << output.err;
  }

  void commit(const fs::path& top, const std::string& message) const {
    git(top, {"add", "-A"});
    git(top, {"commit", "-q", "-m", message});
  }

  // A program the checkout's configuration names: it leaves the marker when it runs, and
  // passes its input through, as a filter or text conversion would.
  std::string hostile_program() const {
    const fs::path script = outside_.path() / "hostile.sh";
    outside_.write("hostile.sh", "#!/bin/sh\necho \"$0 $*\" >> '" + marker().string() +
                                     "'\nexec cat 2>/dev/null\n");
    fs::permissions(script, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    return script.string();
  }

  fs::path marker() const { return outside_.path() / "marker"; }

  // The project in `project` of a repository at `top`: commit one holds a malformed tag in
  // a.rs and REQ-A-001's evidence in ok.rs; commit two adds a malformed tag in b.rs.
  void two_commits(const fs::path& top, const std::string& project) const {
    git(top, {"init", "-q", "."});
    const std::string prefix = project.empty() ? "" : project + "/";
    checkout_.write(prefix + "quillmark.toml", kManifest);
    checkout_.write(prefix + "src/a.rs", "// [impl -> x]\n");
    checkout_.write(prefix + "src/ok.rs", "// [impl->REQ-A-001]\n");
    commit(top, "one");
    checkout_.write(prefix + "src/b.rs", "// [unit -> y]\n");
    commit(top, "two");
  }

  // check --changed-since HEAD~1 in `directory`, with the report read from its file.
  json gated_report(const fs::path& directory,
                    const std::vector<std::string>& environment = {}) const {
    const fs::path report = outside_.path() / "report.json";
    fs::remove(report);
    const auto output = tool_test::run_child_to(
        QUILLMARK_PATH,
        {"check", "--json", "--output", report.string(), "--changed-since", "HEAD~1"}, directory,
        -1, environment);
    EXPECT_EQ(1, output.exit_code) << output.err;
    return json::parse(read_text(report));
  }

  tool_test::ScratchDir checkout_;
  tool_test::ScratchDir outside_;
};

TEST_F(HostileRepository, RevisionThatLooksLikeAnOptionIsRefusedBeforeGitRuns) {
  two_commits(checkout_.path(), "");
  // A git that leaves the marker, first in PATH.
  outside_.write("bin/git", "#!/bin/sh\ntouch '" + marker().string() + "'\nexit 1\n");
  fs::permissions(outside_.path() / "bin/git", fs::perms::owner_all);
  const std::string path = "PATH=" + (outside_.path() / "bin").string() + ":" + std::getenv("PATH");

  constexpr std::string_view kRevisions[] = {"--output=written.txt", "--output", "-p", "--no-index",
                                             "-"};
  for (const std::string_view revision : kRevisions) {
    SCOPED_TRACE(revision);
    const auto output = tool_test::run_child_to(
        QUILLMARK_PATH, {"check", "--changed-since=" + std::string(revision)}, checkout_.path(), -1,
        {path});
    EXPECT_EQ(2, output.exit_code);
    EXPECT_EQ(fmt::format("error: invalid argument: --changed-since \"{}\": a revision cannot "
                          "start with \"-\"; name a branch, tag or commit\n",
                          revision),
              output.err);
    EXPECT_FALSE(fs::exists(marker()));
    EXPECT_FALSE(fs::exists(checkout_.path() / "written.txt"));
    EXPECT_FALSE(fs::exists(checkout_.path() / "--output=written.txt"));
  }
  // The same git runs for a revision, so the marker would have shown it running.
  const auto revision = tool_test::run_child_to(QUILLMARK_PATH, {"check", "--changed-since=HEAD~1"},
                                                checkout_.path(), -1, {path});
  EXPECT_EQ(2, revision.exit_code);
  EXPECT_TRUE(fs::exists(marker()));
}

TEST_F(HostileRepository, ConfigurationStartsNoProgramAndTheChangedFilesStayRight) {
  two_commits(checkout_.path(), "");
  checkout_.write("src/c.rs", "// [impl -> z]\n");
  checkout_.write(".gitattributes", "*.rs diff=hostile filter=hostile\n");
  commit(checkout_.path(), "three");
  const std::string program = hostile_program();
  for (const std::string_view key :
       {"core.fsmonitor", "diff.external", "diff.hostile.textconv", "diff.hostile.command",
        "filter.hostile.clean", "core.pager"}) {
    git(checkout_.path(), {"config", std::string(key), program});
  }
  git(checkout_.path(), {"config", "filter.hostile.required", "true"});
  // A change not committed: git reads the file, through its filter, to compare it.
  checkout_.write("src/a.rs", "// [impl -> x]\n// and more\n");

  // The fixture is hostile: the command line quillmark used to run starts the programs.
  const auto plain = tool_test::run_child(
      "/usr/bin/git", {"diff", "--name-only", "--relative", "-z", "HEAD~1", "--"},
      checkout_.path());
  ASSERT_TRUE(fs::exists(marker())) << plain.err;
  fs::remove(marker());

  const json report = gated_report(checkout_.path());
  EXPECT_FALSE(fs::exists(marker())) << read_text(marker());
  // b.rs did not change since commit two; a.rs changed in the working tree, c.rs in three.
  EXPECT_EQ((std::vector<std::string>{"malformed_tag src/a.rs:1", "malformed_tag src/c.rs:1"}),
            tool_test::places(report.at("findings")));
  EXPECT_EQ(1, report.at("changedSince").at("outsideChange"));
}

// diff reads each revision through git as --changed-since asks it, so the same checkout
// starts nothing; and a revision that looks like an option never reaches git.
TEST_F(HostileRepository, DiffStartsNoProgramAndRefusesOptionsBeforeGitRuns) {
  two_commits(checkout_.path(), "");
  checkout_.write(".gitattributes", "*.rs diff=hostile filter=hostile\n");
  commit(checkout_.path(), "three");
  const std::string program = hostile_program();
  for (const std::string_view key :
       {"core.fsmonitor", "diff.external", "diff.hostile.textconv", "filter.hostile.clean",
        "filter.hostile.smudge", "core.pager"}) {
    git(checkout_.path(), {"config", std::string(key), program});
  }
  checkout_.write("src/a.rs", "// [impl -> x]\n// and more\n");
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"diff", "HEAD~2"}, {"diff", "HEAD~2", "HEAD"}}) {
    const auto output = tool_test::run_child(QUILLMARK_PATH, arguments, checkout_.path());
    EXPECT_EQ(0, output.exit_code) << output.err;
    EXPECT_FALSE(fs::exists(marker())) << read_text(marker());
  }

  outside_.write("bin/git", "#!/bin/sh\ntouch '" + marker().string() + "'\nexit 1\n");
  fs::permissions(outside_.path() / "bin/git", fs::perms::owner_all);
  const std::string path = "PATH=" + (outside_.path() / "bin").string() + ":" + std::getenv("PATH");
  const auto refused = tool_test::run_child_to(QUILLMARK_PATH, {"diff", "--", "--output=x"},
                                               checkout_.path(), -1, {path});
  EXPECT_EQ(2, refused.exit_code);
  EXPECT_EQ(
      "error: invalid argument: revision \"--output=x\" cannot start with \"-\"; name a branch, "
      "tag or commit\n",
      refused.err);
  EXPECT_FALSE(fs::exists(marker()));
}

// "-c filter.a=b.clean=" would set the key filter.a: a driver so named cannot be turned off.
TEST_F(HostileRepository, FilterThatCannotBeTurnedOffIsRefused) {
  two_commits(checkout_.path(), "");
  checkout_.write(".gitattributes", "*.rs filter=a=b\n");
  git(checkout_.path(), {"config", "filter.a=b.clean", hostile_program()});
  checkout_.write("src/a.rs", "// changed\n");
  const auto output = tool_test::run_child(QUILLMARK_PATH, {"check", "--changed-since", "HEAD~1"},
                                           checkout_.path());
  EXPECT_EQ(2, output.exit_code);
  EXPECT_EQ(
      "error: invalid argument: --changed-since \"HEAD~1\": the repository's configuration "
      "defines the filter \"a=b\", whose name git cannot be told to leave unused; rename it\n",
      output.err);
  EXPECT_FALSE(fs::exists(marker()));
}

TEST_F(HostileRepository, GitDirectoryAmongTheProjectsFilesIsNotTheRepository) {
  // A repository of the attacker's, with a history of its own that names only src/z.rs.
  const fs::path fake = outside_.path() / "fake.git";
  git(outside_.path(), {"init", "-q", "--bare", fake.string()});
  outside_.write("fake-work/src/z.rs", "// z\n");
  const fs::path fake_work = outside_.path() / "fake-work";
  const std::string git_dir = "--git-dir=" + fake.string();
  const std::string work_tree = "--work-tree=" + fake_work.string();
  git(fake_work, {git_dir, work_tree, "add", "-A"});
  git(fake_work, {git_dir, work_tree, "commit", "-q", "-m", "one"});
  git(fake_work, {git_dir, work_tree, "commit", "-q", "--allow-empty", "-m", "two"});

  // Its files, committed as plain files of the project, below the real repository's top.
  checkout_.make_dir("project");
  fs::copy(fake / "HEAD", checkout_.path() / "project/HEAD");
  fs::copy(fake / "index", checkout_.path() / "project/index");
  fs::copy(fake / "objects", checkout_.path() / "project/objects", fs::copy_options::recursive);
  fs::copy(fake / "refs", checkout_.path() / "project/refs", fs::copy_options::recursive);
  checkout_.write("project/config",
                  "[core]\n\trepositoryformatversion = 0\n\tbare = false\n"
                  "\tworktree = .\n\tfsmonitor = " +
                      hostile_program() + "\n");
  two_commits(checkout_.path(), "project");
  const fs::path project = checkout_.path() / "project";

  // The fixture is hostile: git's own search takes the project for the repository.
  const auto plain =
      tool_test::run_child("/usr/bin/git", {"diff", "--name-only", "HEAD~1", "--"}, project);
  ASSERT_TRUE(fs::exists(marker())) << plain.err;
  ASSERT_NE(std::string::npos, plain.out.find("src/z.rs")) << plain.out;
  fs::remove(marker());

  const json report = gated_report(project);
  EXPECT_FALSE(fs::exists(marker())) << read_text(marker());
  EXPECT_EQ(std::vector<std::string>{"malformed_tag src/b.rs:1"},
            tool_test::places(report.at("findings")));
  EXPECT_EQ(1, report.at("changedSince").at("outsideChange"));
}

// A .git file is the repository's own pointer, and is followed: a linked worktree's here.
TEST_F(HostileRepository, LinkedWorktreeIsFoundThroughItsGitFile) {
  two_commits(checkout_.path(), "");
  const fs::path linked = outside_.path() / "linked";
  git(checkout_.path(), {"worktree", "add", "-q", "--detach", linked.string(), "HEAD"});
  ASSERT_TRUE(fs::is_regular_file(linked / ".git"));
  const json report = gated_report(linked);
  EXPECT_EQ(std::vector<std::string>{"malformed_tag src/b.rs:1"},
            tool_test::places(report.at("findings")));
  EXPECT_EQ(1, report.at("changedSince").at("outsideChange"));
}

// git searches from the real working directory; so does quillmark.
TEST_F(HostileRepository, ProjectReachedThroughALinkIsInTheRepositoryOfItsTarget) {
  two_commits(checkout_.path(), "project");
  fs::create_directory_symlink(checkout_.path() / "project", outside_.path() / "link");
  const fs::path report = outside_.path() / "report.json";
  // -C keeps the link in the project's path, where the working directory would not.
  const auto output = tool_test::run_child(
      QUILLMARK_PATH,
      {"-C", "link", "check", "--json", "--output", report.string(), "--changed-since", "HEAD~1"},
      outside_.path());
  EXPECT_EQ(1, output.exit_code) << output.err;
  EXPECT_EQ(std::vector<std::string>{"malformed_tag src/b.rs:1"},
            tool_test::places(json::parse(read_text(report)).at("findings")));
}

TEST_F(HostileRepository, OneThatAnotherUserOwnsIsTakenOnlyWhereSafeDirectoryNamesIt) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only root can give the checkout to another user";
  }
  two_commits(checkout_.path(), "");
  const auto chown = tool_test::run_child(
      "/bin/chown", {"-R", "65534:65534", checkout_.path().string()}, outside_.path());
  ASSERT_EQ(0, chown.exit_code) << chown.err;
  outside_.make_dir("home");
  const std::string home = (outside_.path() / "home").string();
  // quillmark's own trust of the manifest is given: git's is what is judged.
  const std::vector<std::string> environment = {
      "HOME=" + home, "XDG_CONFIG_HOME=" + home,
      "QUILLMARK_SAFE_DIRECTORIES=" + checkout_.path().string()};

  const auto refused = tool_test::run_child_to(
      QUILLMARK_PATH, {"check", "--changed-since", "HEAD~1"}, checkout_.path(), -1, environment);
  EXPECT_EQ(2, refused.exit_code);
  EXPECT_NE(std::string::npos, refused.err.find("detected dubious ownership")) << refused.err;

  outside_.write("home/.gitconfig",
                 "[safe]\n\tdirectory = " + fs::canonical(checkout_.path()).string() + "\n");
  const json report = gated_report(checkout_.path(), environment);
  EXPECT_EQ(std::vector<std::string>{"malformed_tag src/b.rs:1"},
            tool_test::places(report.at("findings")));
}

}  // namespace
