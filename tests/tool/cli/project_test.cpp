// Which project a run works on, wherever it starts, and how a project starts.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/tool/scratch.h"
#include "tests/tool/spawn.h"

namespace {

using nlohmann::json;

// Only src is scanned and there is one requirement, so the tests can read the evidence at fixed
// indexes.
constexpr std::string_view kManifest =
    "[scan]\nroots = [\"src\"]\n[[requirements]]\nid = \"R-1\"\nrequired_stages = [\"impl\"]\n";

// The tree holds a project in outer, and in it outer/repo, a repository without a manifest.
// Starting points above, inside and beside the sources show how far the search climbs.
TEST(Project, FoundFromAnySubdirectoryOrWithDashCUpToARepository) {
  const tool_test::ScratchDir top;
  top.write("outer/quillmark.toml", kManifest);
  top.write("outer/src/deep/a.rs", "// [impl->R-1]\n");
  // One file in .git is enough here to make outer/repo count as a repository.
  top.write("outer/repo/.git/HEAD", "ref: refs/heads/main\n");
  top.make_dir("outer/repo/sub");

  struct Row {
    std::string_view directory;
    std::vector<std::string> arguments;
    int status;
    // The evidence path when the project is found, else words of the error.
    std::string_view expected;
  };

  // The evidence path is relative to the project's root, not to the start: from outer/src/deep the
  // search climbs two levels to outer and still reports src/deep/a.rs. In the fourth row -C comes
  // after the command and leads from outer/repo to outer/src, which is outside the repository. In
  // the fifth the search stops at outer/repo, although outer has a manifest one level up.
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
    // A wrong status ends the test here, because the output of a failed run may not parse as JSON.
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

// The words of the error for a manifest in `directory` that is not trusted for `reason`.
std::string distrusted(const std::filesystem::path& directory, std::string_view reason) {
  // This is the whole of the error output, with the final newline, so that callers can compare for
  // equality. The directory appears three times: before the manifest's name, in the advice and in
  // the example setting.
  return fmt::format(
      "error: manifest_error: {0}/quillmark.toml: not trusted: {1}; if {0} is yours to trust, "
      "name it in QUILLMARK_SAFE_DIRECTORIES (a list separated by ':', \"*\" for every "
      "directory), as in QUILLMARK_SAFE_DIRECTORIES={0}\n",
      directory.string(), reason);
}

// A file that cannot be opened reads as an empty string.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The tool run in `directory` with `environment` before this process's own.
tool_test::ChildOutput run_with(const std::vector<std::string>& arguments,
                                const std::filesystem::path& directory,
                                const std::vector<std::string>& environment) {
  // Standard output goes to a file because the call that takes an environment also takes a
  // descriptor for it. The directory must live until the file has been read back.
  const tool_test::ScratchDir out;
  const auto file = out.path() / "out";
  const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  auto output =
      tool_test::run_child_to(QUILLMARK_PATH, arguments, directory, descriptor, environment);
  ::close(descriptor);
  // The child has ended by now, so the file is complete. The exit code and the error output are
  // already in the result.
  output.out = read_text(file);
  return output;
}

// The language server's output for a client that opens `folder`, asks for the symbols of
// the workspace (the manifest's requirements) and exits.
std::string language_server_output(const std::filesystem::path& folder,
                                   const std::vector<std::string>& environment) {
  // In these nested braces a list whose items are all pairs starting with a string becomes a JSON
  // object, which is why the single member of params needs the double braces.
  const json initialize = {{"jsonrpc", "2.0"},
                           {"id", 1},
                           {"method", "initialize"},
                           {"params", {{"rootUri", "file://" + folder.string()}}}};
  const json symbols = {
      {"jsonrpc", "2.0"}, {"id", 2}, {"method", "workspace/symbol"}, {"params", {{"query", ""}}}};
  // A message without an id is a notification, so no answer is due to it.
  const json exit = {{"jsonrpc", "2.0"}, {"method", "exit"}};
  std::string input;
  for (const json& message : {initialize, symbols, exit}) {
    const std::string body = message.dump();
    // The length counts the bytes of the body alone, without the header and the blank line, and
    // the size of a std::string is just that.
    input += fmt::format("Content-Length: {}\r\n\r\n{}", body.size(), body);
  }
  const tool_test::ScratchDir talk;
  talk.write("in", input);
  // After the script, sh takes the next arguments as $0, $1 and $2: the tool, the file with the
  // input and the file for the output. Passing the paths this way, in quotes, keeps spaces in them
  // harmless. The shell does the redirecting, so the caller needs no descriptor and passes -1.
  tool_test::run_child_to("/bin/sh",
                          {"-c", "exec \"$0\" lsp < \"$1\" > \"$2\"", QUILLMARK_PATH,
                           (talk.path() / "in").string(), (talk.path() / "out").string()},
                          folder, -1, environment);
  return read_text(talk.path() / "out");
}

// A manifest in a parent that another user owns, as a shared directory holds one, with a
// link that would lead the cache elsewhere.
TEST(Project, ManifestOfAnotherUsersParentIsUsedOnlyWhereTheEnvironmentNamesIt) {
  // Only root may give the directory away with chown below, so other users skip the test.
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only root can give a directory to another user";
  }
  const tool_test::ScratchDir top;
  top.write("shared/quillmark.toml", kManifest);
  top.write("shared/src/a.rs", "// [impl->R-1]\n");
  top.make_dir("shared/project");
  top.make_dir("victim");
  // If a run wrote its cache through this link, files would appear in victim. The test checks
  // twice that it is still empty.
  std::filesystem::create_directory_symlink(top.path() / "victim",
                                            top.path() / "shared/.quillmark");
  const auto shared = top.path() / "shared";
  // Only the directory changes its owner; the manifest in it still belongs to root. The refusal
  // therefore rests on the directory alone.
  ASSERT_EQ(0, ::chown(shared.c_str(), 65534, 65534));
  // The error names the shared directory, where the manifest lies, even when the run starts in
  // shared/project.
  const std::string untrusted =
      distrusted(shared, "the directory is owned by another user (uid 65534)");

  struct Row {
    std::string_view directory;
    std::vector<std::string> arguments;
    // QUILLMARK_SAFE_DIRECTORIES, "{shared}" standing for the shared directory; empty for
    // none.
    std::string_view safe;
    int status;
  };

  // The third row names shared/project, where the run starts, and is refused: what counts is the
  // directory that holds the manifest. The accepted rows name that directory itself, the same with
  // a slash at the end, or "*". The refused rows leave out --no-cache, so they also show that a
  // refused run writes nothing through the link.
  const Row kRows[] = {
      {"shared/project", {"check", "--json"}, "", 3},
      {".", {"-C", "shared/project", "check", "--json"}, "", 3},
      {"shared/project", {"check", "--json"}, "/elsewhere:{shared}/project", 3},
      {"shared/project", {"check", "--json", "--no-cache"}, "{shared}", 0},
      {"shared/project", {"check", "--json", "--no-cache"}, "/elsewhere:{shared}/", 0},
      {".", {"-C", "shared/project", "check", "--json", "--no-cache"}, "*", 0},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(testing::Message() << row.directory << " " << row.safe);
    // The pattern is known only at run time, hence fmt::runtime. With the shared directory at
    // /t/shared, "/elsewhere:{shared}/" becomes "/elsewhere:/t/shared/". An empty pattern stays
    // empty, and the variable is then set to nothing.
    const std::string safe =
        fmt::format(fmt::runtime(std::string(row.safe)), fmt::arg("shared", shared.string()));
    const auto output =
        run_with(row.arguments, top.path() / row.directory, {"QUILLMARK_SAFE_DIRECTORIES=" + safe});
    EXPECT_EQ(row.status, output.exit_code) << output.err;
    if (row.status == 3) {
      // Equality, not a search: the refusal must be the only thing on the error output.
      EXPECT_EQ(untrusted, output.err);
    } else {
      const json report = json::parse(output.out);
      EXPECT_EQ("src/a.rs", report["requirements"][0]["stages"]["impl"]["evidence"][0]["path"]);
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(top.path() / "victim"));

  // The language server serves the client's folder without the manifest, and says why,
  // whether the folder holds it or lies below it.
  for (const auto& folder : {shared / "project", shared}) {
    SCOPED_TRACE(folder);
    // In the first folder the manifest lies in the parent, in the second in the folder itself.
    const std::string served = language_server_output(folder, {});
    EXPECT_NE(std::string::npos, served.find("not trusted: the directory is owned by another user"))
        << served;
    EXPECT_EQ(std::string::npos, served.find("\"R-1\"")) << served;
    // The same conversation with the directory named. It must list R-1, which shows that the id
    // was absent above for lack of trust and not because the exchange failed.
    const std::string trusted =
        language_server_output(folder, {"QUILLMARK_SAFE_DIRECTORIES=" + shared.string()});
    EXPECT_EQ(std::string::npos, trusted.find("not trusted")) << trusted;
    EXPECT_NE(std::string::npos, trusted.find("\"R-1\"")) << trusted;
  }
  // Checked again for the language server, which also ran with the directory trusted and without
  // any option against the cache.
  EXPECT_TRUE(std::filesystem::is_empty(top.path() / "victim"));
}

TEST(Project, ManifestThatOthersCanWriteIsNotTrusted) {
  const auto nobody = tool_test::unprivileged_identity();
  if (!nobody) {
    GTEST_SKIP() << "only root can give files to another user";
  }

  // Each row describes one directory with its manifest and the user who runs the tool on it. The
  // reason doubles as the expected outcome, so a trusted row needs no status of its own.
  struct Row {
    std::string_view name;
    // Owners and modes of the directory and its manifest.
    unsigned directory_owner;
    std::filesystem::perms directory_mode;
    unsigned manifest_owner;
    std::filesystem::perms manifest_mode;
    // Whether the run is nobody's rather than root's.
    bool as_nobody;
    // Why it is not trusted, "{uid}" standing for nobody's; empty when it is.
    std::string_view reason;
  };

  constexpr auto k755 = std::filesystem::perms(0755);
  // Without any write bit, not even the owner can create or replace files in the directory, unless
  // it is root.
  constexpr auto k555 = std::filesystem::perms(0555);
  constexpr auto k644 = std::filesystem::perms(0644);
  constexpr auto k666 = std::filesystem::perms(0666);
  const unsigned them = nobody->user;
  // The second and third rows differ only in the directory's mode. A manifest with mode 0666 is
  // refused when the user cannot write the directory (0555) and accepted when he can (0755). The
  // last row shows that a read-only directory is no obstacle by itself, as long as others cannot
  // write the manifest.
  const Row kRows[] = {
      // Planted in a directory of ours that others may write in, as /tmp is.
      {"ForeignManifestInOwnDirectory", 0, k755, them, k644, false,
       "the manifest is owned by another user (uid {uid})"},
      {"WritableByOthersInADirectoryNotWritable", them, k555, them, k666, true,
       "others may write the manifest (mode 0666) and this user cannot write the directory"},
      {"WritableByOthersInOwnWritableDirectory", them, k755, them, k666, true, ""},
      {"OwnReadOnlyDirectoryAndManifest", them, k555, them, k644, true, ""},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    const tool_test::ScratchDir top;
    top.write("p/quillmark.toml", kManifest);
    top.write("p/src/a.rs", "// [impl->R-1]\n");
    top.open_to_everyone();
    const auto directory = top.path() / "p";
    const auto manifest = directory / "quillmark.toml";
    // The owner's number serves as the group's number too.
    ASSERT_EQ(0, ::chown(manifest.c_str(), row.manifest_owner, row.manifest_owner));
    // This replaces the whole mode, so the umask in force when the file was created has no
    // influence on the row.
    std::filesystem::permissions(manifest, row.manifest_mode);
    ASSERT_EQ(0, ::chown(directory.c_str(), row.directory_owner, row.directory_owner));
    std::filesystem::permissions(directory, row.directory_mode);
    // Left empty, it means that the child runs as the test does, which is as root.
    std::optional<tool_test::Identity> identity;
    if (row.as_nobody) {
      identity = nobody;
    }
    // Declared before the try block because the checks after it need the output.
    tool_test::ChildOutput output;
    try {
      output = tool_test::run_child(QUILLMARK_PATH, {"check", "--no-cache"}, directory, identity);
    } catch (const tool_test::IdentityUnavailable& error) {
      // The skip returns from the test, so the remaining rows are not run either.
      GTEST_SKIP() << error.what();
    }
    EXPECT_EQ(row.reason.empty() ? 0 : 3, output.exit_code) << output.err;
    const std::string reason =
        fmt::format(fmt::runtime(std::string(row.reason)), fmt::arg("uid", them));
    // A trusted manifest must leave the error output empty; any warning fails the row.
    EXPECT_EQ(row.reason.empty() ? "" : distrusted(directory, reason), output.err);
  }
}

TEST(Project, DeletedWorkingDirectoryIsNamedNotAnInternalError) {
  const tool_test::ScratchDir top;
  top.make_dir("gone");
  // The shell enters the directory, removes it and then becomes the tool, which so starts in a
  // place that is gone. The test cannot name such a directory as the child's starting point, since
  // it must exist when the child enters it.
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
  // Of the four directories two should become roots. node_modules and the hidden .cache must be
  // left out.
  project.write("src/main.rs", "fn main() {}\n");
  project.write("docs/guide.md", "# Guide\n");
  project.write("node_modules/x/index.js", "\n");
  project.write(".cache/y.txt", "\n");

  const auto init = tool_test::run_child(QUILLMARK_PATH, {"init"}, project.path());
  ASSERT_EQ(0, init.exit_code) << init.err;
  EXPECT_NE(std::string::npos, init.out.find("with the roots \"docs\", \"src\"")) << init.out;
  // Written beside its place and renamed there: no temporary file stays.
  for (const auto& entry : std::filesystem::directory_iterator(project.path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".quillmark.toml")) << entry.path();
  }

  // The starter parses, scans its roots and asks for the example's evidence.
  const auto check = tool_test::run_child(QUILLMARK_PATH, {"check", "--json"}, project.path());
  // Status 1 and not an error: the starter is valid, but neither file carries a tag for its
  // example requirement.
  EXPECT_EQ(1, check.exit_code) << check.err;
  const json report = json::parse(check.out);
  EXPECT_EQ("REQ-EXAMPLE-001", report["requirements"][0]["id"]);
  // The two files are docs/guide.md and src/main.rs.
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

  // In the first row build/gen.rs at the top is left out but docs/build/notes.md is scanned, so
  // the name build is excluded at the top and not at any depth. In the last row LICENSE and
  // .editorconfig do not bring in the root ".", and src remains the only root.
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
      // Makefiles, CMake lists and YAML start comments with a hash, the other files here get two
      // slashes. Every file carries the tag, so one that is scanned by mistake appears among the
      // evidence.
      const bool hash = file == "Makefile" || file == "CMakeLists.txt" || file.ends_with(".yml");
      project.write(file, hash ? "# [impl->REQ-EXAMPLE-001]\n" : "// [impl->REQ-EXAMPLE-001]\n");
    }
    const auto init = tool_test::run_child(QUILLMARK_PATH, {"init"}, project.path());
    ASSERT_EQ(0, init.exit_code) << init.err;
    EXPECT_NE(std::string::npos, init.out.find(row.roots)) << init.out;
    // list is used because it passes no judgement, so its status does not depend on which stages
    // the starter requires.
    const auto check =
        tool_test::run_child(QUILLMARK_PATH, {"list", "--json", "--no-cache"}, project.path());
    ASSERT_EQ(0, check.exit_code) << check.err;
    const json report = json::parse(check.out);
    std::vector<std::string> scanned;
    for (const auto& evidence : report["requirements"][0]["stages"]["impl"]["evidence"]) {
      scanned.push_back(evidence.at("path").get<std::string>());
    }
    // The expected lists are in byte order, capitals first, as in Makefile, README.md, docs.
    // Sorting makes the comparison independent of the report's order.
    std::sort(scanned.begin(), scanned.end());
    EXPECT_EQ(row.scanned, scanned);
    // The count would also reveal a file that was scanned but gave no evidence.
    EXPECT_EQ(row.scanned.size(), report["summary"]["filesScanned"]);
  }
}

}  // namespace
