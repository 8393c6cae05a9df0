// Which project a run works on, wherever it starts, and how a project starts.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/tool/scratch.h"
#include "tests/tool/spawn.h"

namespace {

using nlohmann::json;

constexpr std::string_view kManifest =
    "[scan]\nroots = [\"src\"]\n[[requirements]]\nid = \"R-1\"\nrequired_stages = [\"impl\"]\n";

TEST(Project, FoundFromAnySubdirectoryOrWithDashCUpToARepository) {
  const tool_test::ScratchDir top;
  top.write("outer/quillmark.toml", kManifest);
  top.write("outer/src/deep/a.rs", "// [impl->R-1]\n");
  top.write("outer/repo/.git/HEAD", "ref: refs/heads/main\n");
  top.make_dir("outer/repo/sub");

  struct Row {
    std::string_view directory;
    std::vector<std::string> arguments;
    int status;
    // The evidence path when the project is found, else words of the error.
    std::string_view expected;
  };

  const Row kRows[] = {
      {"outer", {"check", "--json"}, 0, "src/deep/a.rs"},
      {"outer/src/deep", {"check", "--json"}, 0, "src/deep/a.rs"},
      {".", {"-C", "outer/src", "check", "--json"}, 0, "src/deep/a.rs"},
      {"outer/repo", {"check", "--json", "-C", "../src"}, 0, "src/deep/a.rs"},
      // A repository ends the search: its projects are its own.
      {"outer/repo/sub", {"check", "--json"}, 3, "no quillmark.toml in"},
      {".", {"-C", "nowhere", "check"}, 3, "-C \"nowhere\": No such file or directory"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(testing::Message() << row.directory << " " << row.arguments[0]);
    const auto output =
        tool_test::run_child(QUILLMARK_PATH, row.arguments, top.path() / row.directory);
    ASSERT_EQ(row.status, output.exit_code) << output.err;
    if (row.status == 0) {
      const json report = json::parse(output.out);
      EXPECT_EQ(row.expected, report["requirements"][0]["stages"]["impl"]["evidence"][0]["path"]);
    } else {
      EXPECT_NE(std::string::npos, output.err.find("error: manifest_error: ")) << output.err;
      EXPECT_NE(std::string::npos, output.err.find(row.expected)) << output.err;
    }
  }
}

TEST(Project, DeletedWorkingDirectoryIsNamedNotAnInternalError) {
  const tool_test::ScratchDir top;
  top.make_dir("gone");
  const auto output = tool_test::run_child(
      "/bin/sh", {"-c", "cd gone && rmdir ../gone && exec \"$0\" check", QUILLMARK_PATH},
      top.path());
  EXPECT_EQ(3, output.exit_code);
  EXPECT_EQ(
      "error: manifest_error: quillmark.toml: cannot read the working directory: No such file "
      "or directory (was it deleted? cd into the project, or pass -C DIR)\n",
      output.err);
}

TEST(Project, InitWritesAStarterThatChecksAndNeverOverwrites) {
  const tool_test::ScratchDir project;
  project.write("src/main.rs", "fn main() {}\n");
  project.write("docs/guide.md", "# Guide\n");
  project.write("node_modules/x/index.js", "\n");
  project.write(".cache/y.txt", "\n");

  const auto init = tool_test::run_child(QUILLMARK_PATH, {"init"}, project.path());
  ASSERT_EQ(0, init.exit_code) << init.err;
  EXPECT_NE(std::string::npos, init.out.find("with the roots \"docs\", \"src\"")) << init.out;

  // The starter parses, scans its roots and asks for the example's evidence.
  const auto check = tool_test::run_child(QUILLMARK_PATH, {"check", "--json"}, project.path());
  EXPECT_EQ(1, check.exit_code) << check.err;
  const json report = json::parse(check.out);
  EXPECT_EQ("REQ-EXAMPLE-001", report["requirements"][0]["id"]);
  EXPECT_EQ(2, report["summary"]["filesScanned"]);

  project.write("quillmark.toml", "# mine\n");
  const auto again = tool_test::run_child(QUILLMARK_PATH, {"init"}, project.path());
  EXPECT_EQ(2, again.exit_code);
  EXPECT_NE(std::string::npos, again.err.find("quillmark.toml exists already")) << again.err;
}

TEST(Project, InitScansTheWholeProjectWhenFilesAtTheTopHoldText) {
  struct Row {
    std::vector<std::string> files;
    std::string_view roots;
    // What a check of the starter then scans, by path.
    std::vector<std::string> scanned;
  };

  const Row kRows[] = {
      // A README and a Makefile at the top: their tags count, build output and hidden
      // directories stay out.
      {{"README.md", "Makefile", "src/main.rs", "build/gen.rs", "target/debug/x.rs",
        "node_modules/x/index.js", ".github/ci.yml", "docs/build/notes.md"},
       "with the root \".\" (the files at the top hold text), less hidden names and build output",
       {"Makefile", "README.md", "docs/build/notes.md", "src/main.rs"}},
      {{"CMakeLists.txt", "lib/a.c"},
       "with the root \".\" (the files at the top hold text), less hidden names and build output",
       {"CMakeLists.txt", "lib/a.c"}},
      // Files no check reads, and hidden ones, leave the roots to the directories.
      {{"LICENSE", ".editorconfig", "src/main.rs", "build/gen.rs"},
       "with the roots \"src\"",
       {"src/main.rs"}},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.files.front());
    const tool_test::ScratchDir project;
    for (const auto& file : row.files) {
      const bool hash = file == "Makefile" || file == "CMakeLists.txt" || file.ends_with(".yml");
      project.write(file, hash ? "# [impl->REQ-EXAMPLE-001]\n" : "// [impl->REQ-EXAMPLE-001]\n");
    }
    const auto init = tool_test::run_child(QUILLMARK_PATH, {"init"}, project.path());
    ASSERT_EQ(0, init.exit_code) << init.err;
    EXPECT_NE(std::string::npos, init.out.find(row.roots)) << init.out;
    const auto check =
        tool_test::run_child(QUILLMARK_PATH, {"list", "--json", "--no-cache"}, project.path());
    ASSERT_EQ(0, check.exit_code) << check.err;
    const json report = json::parse(check.out);
    std::vector<std::string> scanned;
    for (const auto& evidence : report["requirements"][0]["stages"]["impl"]["evidence"]) {
      scanned.push_back(evidence.at("path").get<std::string>());
    }
    std::sort(scanned.begin(), scanned.end());
    EXPECT_EQ(row.scanned, scanned);
    EXPECT_EQ(row.scanned.size(), report["summary"]["filesScanned"]);
  }
}

}  // namespace
