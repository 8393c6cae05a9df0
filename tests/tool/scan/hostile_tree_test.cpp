// The tool in project trees built to break it: link loops, links out of the project,
// unreadable paths, huge files and manifests, odd bytes and line ends, very deep
// directories. In each the tool must end normally, read nothing outside the project, and
// report what it could not read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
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

// Each row builds a tree in scratch directories, runs the tool on it as a child process, and
// compares the exit status and JSON report with what the row gives. This manifest serves the
// builders that need a single requirement: R-1 demands impl evidence, so a tree in which no impl
// tag is counted yields a missing_stage finding, as in the row of links that lead out.
constexpr std::string_view kManifest =
    "[[requirements]]\nid = \"R-1\"\nrequired_stages = [\"impl\"]\n";

// A project and a directory beside it, outside the project.
struct Tree {
  // Both are references to directories the fixture owns, so a Tree must not outlive the test that
  // made it.
  const tool_test::ScratchDir& project;
  const tool_test::ScratchDir& outside;

  // The target is stored as given and need not exist, which lets src/ping be made before src/pong.
  // A relative target is resolved from the link's own directory: ".." in src/up is the project
  // root, and "../.." in src/parent is the directory above the project.
  void link(std::string_view relative, const fs::path& target) const {
    // A builder may link into a directory no file was written to: build_links_out has nothing else
    // in src.
    fs::create_directories((project.path() / relative).parent_path());
    fs::create_symlink(target, project.path() / relative);
  }
};

// Throws instead of adding a test failure, so a builder stops at once and the tool is not run on a
// half-built tree.
[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(fmt::format("{}: {}", what, std::strerror(errno)));
}

// The deep tree: 500 directories of 26-character names, 13,500 bytes of path in all,
// far beyond what the system takes in one call (PATH_MAX, 4096).
constexpr int kDeepLevels = 500;

// Used both to make the tree and to fill {deep} in the expected report, so the two cannot drift
// apart. The three-digit padding keeps each name the same length, from 000 to 499.
std::string deep_directory() {
  std::string path = "deep";
  for (int level = 0; level < kDeepLevels; ++level) {
    path += fmt::format("/level-with-a-long-name-{:03}", level);
  }
  return path;
}

// Creates the deep tree and a tagged file at its bottom through descriptors, one level at
// a time, since no single call takes the whole path.
void make_deep_tree(const fs::path& project) {
  // Not checked here: mkdirat refuses a bad descriptor with a relative name, so a failure shows at
  // the first directory.
  int directory = ::open(project.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Splitting at '/' gives "deep" first and then the 500 levels, so 501 directories are made.
  std::istringstream names(deep_directory());
  for (std::string name; std::getline(names, name, '/');) {
    if (::mkdirat(directory, name.c_str(), 0755) != 0) {
      fail("mkdir " + name);
    }
    // The child is opened relative to its parent, so the parent can be closed only afterwards. One
    // descriptor is carried from level to level, which keeps the depth from using up the process's
    // descriptor limit.
    const int child = ::openat(directory, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(directory);
    directory = child;
    if (directory < 0) {
      fail("open " + name);
    }
  }
  const int file = ::openat(directory, "x.rs", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  constexpr std::string_view kText = "\n// [impl->R-1]\n";
  // A short write counts as a failure too, since a cut tag would make the row fail for the wrong
  // reason.
  const bool written =
      file >= 0 && ::write(file, kText.data(), kText.size()) == static_cast<ssize_t>(kText.size());
  ::close(file);
  ::close(directory);
  if (!written) {
    fail("write x.rs");
  }
}

// src/up leads back to the project root, so following it blindly would reach src/a.rs again and
// again; the row expects that file as evidence once. The other three links never reach a file:
// self names itself, and ping and pong name each other.
void build_link_loops(const Tree& tree) {
  tree.project.write("quillmark.toml", kManifest);
  tree.project.write("src/a.rs", "// [impl->R-1]\n");
  tree.link("src/up", "..");
  tree.link("src/self", "self");
  tree.link("src/ping", "pong");
  tree.link("src/pong", "ping");
}

// The only tags lie outside the project. Were a link followed, R-1 would gain evidence and the
// expected missing_stage would be gone.
void build_links_out(const Tree& tree) {
  tree.project.write("quillmark.toml", kManifest);
  tree.outside.write("x.rs", "// [impl->R-1]\n");
  tree.outside.write("d/y.rs", "// [impl->R-1]\n");
  tree.link("src/out-dir", tree.outside.path() / "d");
  tree.link("src/out-file.rs", tree.outside.path() / "x.rs");
  tree.link("src/parent", "../..");
}

void build_unreadable(const Tree& tree) {
  tree.project.write("quillmark.toml", kManifest);
  tree.project.write("src/a.rs", "// [impl->R-1]\n");
  // The hidden files carry unit tags while the readable one carries impl, so the empty unit
  // evidence in the row shows that neither was read.
  tree.project.write("src/secret.rs", "// [unit->R-1]\n");
  tree.project.write("src/locked/inner.rs", "// [unit->R-1]\n");
  tree.project.open_to_everyone();
  // The permissions go last: without them an ordinary user could no longer write inner.rs into
  // src/locked.
  fs::permissions(tree.project.path() / "src/secret.rs", fs::perms::none);
  fs::permissions(tree.project.path() / "src/locked", fs::perms::none);
}

void build_huge_line(const Tree& tree) {
  tree.project.write("quillmark.toml", kManifest);
  std::ofstream out(tree.project.path() / "huge.js", std::ios::binary);
  // One block of 1 MiB written a hundred times gives a line of 104,857,600 x's without the test
  // holding it all in memory.
  const std::string block(1 << 20, 'x');
  out << "// ";
  for (int i = 0; i < 100; ++i) {
    out << block;
  }
  // The tag stands at the very end of the line, so it is found only if the whole line is read.
  out << " [impl->R-1]\n";
  // A stream that has failed stays failed, so one check covers the writes before it.
  if (!out) {
    throw std::runtime_error("cannot write huge.js");
  }
}

// Each file overflows the limit of a hundred findings of a kind: 200,000 malformed tags and 150
// undeclared IDs. Each then gives 100 findings and one for the rest (199,900 and 50), which makes
// the 202 the row expects.
void build_tag_floods(const Tree& tree) {
  tree.project.write("quillmark.toml", kManifest);
  std::string malformed = "// ";
  for (int i = 0; i < 200'000; ++i) {
    malformed += "[impl -> x] ";
  }
  // The good tag comes after the flood on the same line, to show that reaching the limit does not
  // end the search for evidence.
  tree.project.write("malformed.rs", malformed + "[impl->R-1]\n");
  std::string undeclared;
  for (int i = 0; i < 150; ++i) {
    undeclared += fmt::format("// [impl->UNDECLARED-{}]\n", i);
  }
  tree.project.write("undeclared.rs", undeclared);
}

void build_nul_bytes(const Tree& tree) {
  tree.project.write("quillmark.toml", kManifest);
  // The length is given because a plain C string would end at the NUL. The comment takes 14 bytes
  // and its newline one, so the NUL is at offset 15, the offset in the row's reason.
  tree.project.write("binary.rs", std::string("// [impl->R-1]\n\0\n", 17));
  std::string late;
  for (int line = 0; line < 900; ++line) {
    late += "// filler\n";
  }
  late += std::string("\0\n// [impl->R-1]\n", 17);
  tree.project.write("late.rs", late);
}

// The manifest declares the requirements: its own comments can never satisfy them.
void build_tagged_manifest(const Tree& tree) {
  tree.project.write("quillmark.toml", std::string("# [impl->R-1]\n") + std::string(kManifest));
  // The same comment in another TOML file does count, so the row shows that the manifest itself is
  // left out, not its file type.
  tree.project.write("docs/notes.toml", "# [impl->R-1]\n");
}

void build_invalid_utf8(const Tree& tree) {
  tree.project.write("quillmark.toml", kManifest);
  // The byte \xc3 opens a two-byte UTF-8 sequence that "(" cannot continue, so the report shows
  // one replacement character and keeps the "(".
  tree.project.write("caf\xe9.rs", "// \xff\xfe\xfd [impl->R-1]\n// [unit -> \xc3(]\n");
}

void build_line_ends(const Tree& tree) {
  tree.project.write("quillmark.toml", kManifest);
  tree.project.write("crlf.rs", "// one\r\n// two\r\n// [impl->R-1]\r\n");
  tree.project.write("cr.sh", "# one\r# [unit->R-1]\r");
  tree.project.write("mixed.py", "# one\r\r\n# [int->R-1]\n");
}

void build_deep(const Tree& tree) {
  tree.project.write("quillmark.toml", kManifest);
  make_deep_tree(tree.project.path());
}

void build_many_requirements(const Tree& tree) {
  constexpr int kRequirements = 100'000;
  std::string manifest;
  std::string tags;
  std::string members;
  for (int i = 0; i < kRequirements; ++i) {
    manifest +=
        fmt::format("[[requirements]]\nid = \"REQ-{:06}\"\nrequired_stages = [\"impl\"]\n", i);
    // The last requirement, REQ-099999, gets no tag and is the single one the row expects from
    // --missing impl.
    if (i + 1 < kRequirements) {
      tags += fmt::format("// [impl->REQ-{:06}]\n", i);
    }
    members += fmt::format("\"REQ-{:06}\",", i);
  }
  // The list ends in a comma, which TOML allows in an array.
  manifest += fmt::format("[[groups]]\nname = \"all\"\nrequirements = [{}]\n", members);
  tree.project.write("quillmark.toml", manifest);
  tree.project.write("src/all.rs", tags);
}

void build_pipe(const Tree& tree) {
  tree.project.write("quillmark.toml", kManifest);
  tree.project.write("src/a.rs", "// [impl->R-1]\n");
  // Opening a pipe for reading normally waits for a writer, and none ever comes, so a tool that
  // took this for a source file would hang.
  if (::mkfifo((tree.project.path() / "src/pipe.rs").c_str(), 0644) != 0) {
    fail("mkfifo");
  }
}

void build_root_up(const Tree& tree) {
  tree.project.write("quillmark.toml", "[scan]\nroots = [\"../outside\"]\n");
}

void build_root_link_out(const Tree& tree) {
  tree.project.write("quillmark.toml", "[scan]\nroots = [\"escape\"]\n");
  tree.link("escape", tree.outside.path());
}

struct Row {
  // The test's name.
  std::string_view name;
  // Runs before the tool starts and may throw, which fails the row.
  void (*build)(const Tree&);
  // Separated by blanks.
  std::string_view arguments;
  // Whether the tool runs as a user whom permission bits bind.
  bool unprivileged;
  // In these rows check ends with 0 without findings and 1 with them, and a manifest error gives
  // 3. The list row ends with 0 although it reports a missing stage.
  int status;
  // Members the JSON report must hold, compared as expect_contains does. {outside}, {parent}
  // and {deep} stand for the real path of the outside directory, of the project's parent,
  // and for deep_directory().
  std::string_view expected;
};

// A member left out of a row's JSON is not checked at all, while an empty array demands an empty
// one. Write "findings": [] where there must be none, and leave it out where they do not matter.
const Row kRows[] = {
    {"LinkLoopsEndAndUnresolvableLinksAreUnreadable", build_link_loops, "check --json", false, 1,
     R"json({
       "requirements": [{"stages": {"impl": {"evidence": [{"path": "src/a.rs", "line": 1}]}}}],
       "findings": [
         {"code": "unreadable_path", "path": "src/ping",
          "message": "cannot read: broken link: Too many levels of symbolic links (its tags, if any, are not counted)"},
         {"code": "unreadable_path", "path": "src/pong"},
         {"code": "unreadable_path", "path": "src/self"}],
       "skipped": []})json"},
    {"LinksOutOfTheProjectAreNotFollowedButNoted", build_links_out, "check --json", false, 1,
     R"json({
       "requirements": [{"stages": {"impl": {"evidence": []}}}],
       "findings": [{"code": "missing_stage", "requirementId": "R-1"}],
       "skipped": [
         {"path": "src/out-dir", "reason": "the link leads out of the project, to {outside}/d"},
         {"path": "src/out-file.rs", "reason": "the link leads out of the project, to {outside}/x.rs"},
         {"path": "src/parent", "reason": "the link leads out of the project, to {parent}"}]})json"},
    {"UnreadableFileAndDirectoryAreFindings", build_unreadable, "check --json", true, 1,
     R"json({
       "requirements": [{"stages": {"impl": {"evidence": [{"path": "src/a.rs", "line": 1}]},
                                    "unit": {"evidence": []}}}],
       "findings": [
         {"code": "unreadable_path", "requirementId": null, "path": "src/locked",
          "message": "cannot read: Permission denied (its tags, if any, are not counted)"},
         {"code": "unreadable_path", "requirementId": null, "path": "src/secret.rs",
          "message": "cannot read: Permission denied (its tags, if any, are not counted)"}]})json"},
    {"HundredMegabyteLineIsReadToItsEnd", build_huge_line, "check --json", false, 0,
     R"json({
       "requirements": [{"stages": {"impl": {"evidence": [{"path": "huge.js", "line": 1}]}}}],
       "findings": [],
       "summary": {"filesScanned": 1}})json"},
    // A hundred findings of a kind per file, then one that counts the rest.
    {"TagFloodsAreCountedNotListed", build_tag_floods, "check --json", false, 1,
     R"json({
       "requirements": [{"stages": {"impl": {"evidence": [{"path": "malformed.rs", "line": 1}]}}}],
       "summary": {"findingCount": 202}})json"},
    {"NulBytesMakeAFileBinaryOnlyNearItsStart", build_nul_bytes, "check --json", false, 0,
     R"json({
       "requirements": [{"stages": {"impl": {"evidence": [{"path": "late.rs", "line": 902}]}}}],
       "findings": [],
       "skipped": [{"path": "binary.rs", "kind": "binary",
                    "reason": "binary (a NUL byte at offset 15)"}],
       "summary": {"filesScanned": 1}})json"},
    {"ManifestIsNeverEvidence", build_tagged_manifest, "check --json", false, 0,
     R"json({
       "requirements": [{"stages": {"impl": {"evidence": [{"path": "docs/notes.toml", "line": 1}]}}}],
       "summary": {"filesScanned": 1}})json"},
    {"InvalidUtf8IsReadAsBytesAndShownWithReplacements", build_invalid_utf8, "check --json", false,
     1,
     R"json({
       "requirements": [{"stages": {"impl": {"evidence": [{"path": "caf\ufffd.rs", "line": 1}]}}}],
       "findings": [
         {"code": "malformed_tag", "path": "caf\ufffd.rs", "line": 2,
          "message": "malformed tag \"[unit -> \ufffd(]\": no blanks are allowed around \"->\" (write tags as [stage->ID], stage one of doc, impl, unit, int)"}]})json"},
    {"CrlfAndLoneCrEndLines", build_line_ends, "check --json", false, 0,
     R"json({
       "requirements": [{"stages": {"impl": {"evidence": [{"path": "crlf.rs", "line": 3}]},
                                    "unit": {"evidence": [{"path": "cr.sh", "line": 2}]},
                                    "int": {"evidence": [{"path": "mixed.py", "line": 3}]}}}],
       "findings": []})json"},
    {"FiveHundredLevelsDeepPastPathMax", build_deep, "check --json", false, 0,
     R"json({
       "requirements": [{"stages": {"impl": {"evidence": [{"path": "{deep}/x.rs", "line": 2}]}}}],
       "findings": []})json"},
    // Every requirement is traced, and the report lists only the one without evidence: a
    // document of all of them would mostly measure the JSON library.
    {"HundredThousandRequirements", build_many_requirements,
     "list --group all --missing impl --json", false, 0,
     R"json({
       "requirements": [{"id": "REQ-099999", "covered": false}],
       "findings": [{"code": "missing_stage", "requirementId": "REQ-099999"}],
       "summary": {"filesScanned": 1}})json"},
    {"PipeInPlaceOfAFileIsLeftOut", build_pipe, "check --json", false, 0,
     R"json({
       "requirements": [{"stages": {"impl": {"evidence": [{"path": "src/a.rs", "line": 1}]}}}],
       "findings": []})json"},
    {"ScanRootAboveTheProjectIsAManifestError", build_root_up, "check --json", false, 3,
     R"json({
       "error": {"kind": "manifest_error", "line": 2, "column": 10,
                 "message": "scan root \"../outside\" leaves the project (roots are relative to the project root)"}})json"},
    {"ScanRootLinkingOutIsAManifestError", build_root_link_out, "check --json", false, 3,
     R"json({
       "error": {"kind": "manifest_error", "line": 2, "column": 10,
                 "message": "scan root \"escape\" leaves the project (it links to {outside})"}})json"},
};

// Names the row in GoogleTest's messages instead of dumping its bytes.
void PrintTo(const Row& row, std::ostream* out) {
  *out << row.name;
}

// Whether `actual` holds what `expected` gives: every member of an expected object, with
// a matching value; an array of the same length whose elements match in order; an equal
// scalar. Adds a failure naming the place of each difference.
void expect_contains(const json& expected, const json& actual, const std::string& where) {
  // A failed ASSERT returns from this call only, so the caller goes on to the next member or
  // element and one run can show several differences.
  if (expected.is_object()) {
    ASSERT_TRUE(actual.is_object()) << where << ": " << actual.dump();
    for (const auto& [key, value] : expected.items()) {
      // Must come before actual[key], since reading a missing key of a const object is undefined.
      ASSERT_TRUE(actual.contains(key)) << where << ": no \"" << key << "\" in " << actual.dump();
      expect_contains(value, actual[key], where + "." + key);
    }
  } else if (expected.is_array()) {
    ASSERT_TRUE(actual.is_array()) << where << ": " << actual.dump();
    // Equal lengths make an extra finding or piece of evidence a failure, and keep the index below
    // within the actual array.
    ASSERT_EQ(expected.size(), actual.size()) << where << ": " << actual.dump();
    for (std::size_t i = 0; i < expected.size(); ++i) {
      expect_contains(expected[i], actual[i], fmt::format("{}[{}]", where, i));
    }
  } else {
    EXPECT_EQ(expected, actual) << where;
  }
}

// The placeholder must not be empty, or the loop would never end. The value goes into JSON text
// unescaped, so it must hold no quotes or backslashes.
std::string substituted(std::string text, std::string_view placeholder, const std::string& value) {
  // The search goes on after the inserted value, so a value that contains the placeholder is not
  // replaced again.
  for (auto at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + value.size())) {
    text.replace(at, placeholder.size(), value);
  }
  return text;
}

// GoogleTest makes a new fixture for each row, so no row sees another's files or permissions.
class HostileTree : public testing::TestWithParam<Row> {
 protected:
  tool_test::ScratchDir project_;
  tool_test::ScratchDir outside_;
};

TEST_P(HostileTree, EndsNormallyAndReportsWhatItCannotRead) {
  const Row& row = GetParam();
  row.build(Tree{project_, outside_});
  std::optional<tool_test::Identity> identity;
  // Permission bits do not bind root, so a row that depends on them asks for another user. Without
  // one, the project is not handed over and the child is started with an empty identity.
  if (row.unprivileged) {
    identity = tool_test::unprivileged_identity();
    if (identity) {
      // Follows the build, so that the whole tree exists when it is handed over.
      tool_test::hand_project_to(project_.path(), *identity);
    }
  }
  tool_test::ChildOutput output;
  try {
    output = tool_test::run_child(QUILLMARK_PATH, tool_test::words_of(row.arguments),
                                  project_.path(), identity);
  } catch (const tool_test::IdentityUnavailable& error) {
    // Skipped rather than failed: the machine cannot provide the user, which says nothing about
    // the tool.
    GTEST_SKIP() << "root reads every file, and " << error.what();
  }
  // Checked before parsing and fatal, so a tool that ended wrongly is reported with its stderr and
  // not as a JSON parse error.
  ASSERT_EQ(row.status, output.exit_code) << "stderr=" << output.err;
  // The report names real paths, so the scratch paths are made canonical; they would differ if the
  // temporary directory were itself reached through a link.
  std::string expected =
      substituted(std::string(row.expected), "{outside}", fs::canonical(outside_.path()).string());
  expected =
      substituted(expected, "{parent}", fs::canonical(project_.path().parent_path()).string());
  expected = substituted(expected, "{deep}", deep_directory());
  // Only stdout is parsed, so any stray text there makes the parse throw and the row fail.
  expect_contains(json::parse(expected), json::parse(output.out), "report");
}

// GoogleTest takes only letters, digits and underscores in these names and wants each to be
// unique, so a row's name must keep to that.
std::string row_name(const testing::TestParamInfo<Row>& row) {
  return std::string(row.param.name);
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileTree, testing::ValuesIn(kRows), row_name);

}  // namespace
