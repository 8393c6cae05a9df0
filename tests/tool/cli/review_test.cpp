// quillmark review on a small tree: only the stamps' bytes change, whatever the files' line
// ends and encodings, modes are kept, and nothing is written without -y off a terminal, with
// --dry-run, or into a file that changed since it was read.
#include "tool/cli/review.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/tool/scratch.h"
#include "tests/tool/spawn.h"
#include "tool/manifest/fingerprint.h"
#include "tool/scan/read_manifest.h"
#include "tool/scan/roots.h"

namespace {

// "{@SYS-1}" marks where a stamp of SYS-1 goes, "{old}" an old stamp.
constexpr std::string_view kManifest =
    "[review]\r\n"
    "stamps = \"required\"\r\n"
    "\r\n"
    "[[requirements]]\r\n"
    "id = \"SYS-1\"   # the top\r\n"
    "text = \"The car stops when asked.\"\r\n"
    "required_stages = []\r\n"
    "\r\n"
    "[[requirements]]\r\n"
    "id = \"SW-1\"\r\n"
    "text = \"\"\"\r\nBrake within\r\n100 ms.\"\"\"\r\n"
    "refines = [\"SYS-1{@SYS-1}\", 'SYS-2{@SYS-2}']\r\n"
    "reviewed = \"{old}\"\r\n"
    "required_stages = [\"impl\", \"unit\"]\r\n"
    "\r\n"
    "[[requirements]]\r\n"
    "id = \"SYS-2\"\r\n"
    "required_stages = []\r\n";

// C with an old stamp and a stamp-less tag; Python with CRLF ends; Latin-1 text around a tag.
const std::map<std::string, std::string> kSources = {
    {"src/brake.c", "/* [impl->SW-1{@SW-1}] and [impl->SYS-1{@SYS-1}] */\nint brake(void);\n"},
    {"tests/test_brake.py", "# [unit->SW-1{@SW-1}]\r\ndef test_brake():\r\n    pass\r\n"},
    {"docs/notes.c", "// caf\xE9 [impl->SW-1{@SW-1}] na\xEFve\n// [impl->SYS-2{@SYS-2}]\n"},
};

// Replaces each occurrence of from, left to right. The search resumes behind the text just put in,
// so a replacement that holds from again is not replaced twice and the loop ends. from must not be
// empty: an empty one is found at every position, and the text would grow without end.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Reads in binary, so that CRLF ends and the Latin-1 bytes of docs/notes.c are compared as they
// lie on disk. A file that cannot be opened reads as an empty string and shows up as a failed
// comparison, not as an error of its own.
std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Each test writes the project from the templates with chosen stamps, runs review on it, and
// builds the bytes it expects from the same templates with other stamps. Whatever differs beyond a
// stamp, such as a line end or a re-encoded letter, therefore fails the comparison.
class Review : public testing::Test {
 protected:
  // Computes the stamps from the manifest without any link stamps. as_written may be called while
  // stamps_ is still empty because the empty map makes it look up none. The tests then use these
  // values for manifests that do carry stamps, so they rely on a requirement's fingerprint not
  // depending on the stamps written into it.
  void SetUp() override {
    const tool::Manifest manifest = tool::parse_manifest(as_written(std::string(kManifest), {}));
    const tool::ProjectFingerprints fingerprints(manifest);
    // Fingerprints go by the position of a requirement in the manifest, the tests by its id; the
    // map joins the two.
    for (std::size_t i = 0; i < manifest.requirements.size(); ++i) {
      stamps_[manifest.requirements[i].id] = fingerprints.stamp(i);
    }
  }

  // `text` with every "{@ID}" given the stamp `written` says for ID: "@" and the current
  // stamp for "now", "@{old}" for "old", nothing for an ID it does not name.
  std::string as_written(std::string text, const std::map<std::string, std::string>& written) {
    // The mark searched for includes its braces, so the order of the ids does not matter and the
    // plain id before a mark stays. With SW-1 given as "old", "[impl->SW-1{@SW-1}]" becomes
    // "[impl->SW-1@0123ab]"; with SW-1 not named it becomes "[impl->SW-1]".
    for (const std::string_view id : {"SYS-1", "SYS-2", "SW-1"}) {
      const auto found = written.find(std::string(id));
      std::string stamp;
      if (found != written.end()) {
        // Any word but "now" counts as old, a misspelt one too.
        stamp = found->second == "now" ? "@" + stamps_[std::string(id)] : "@" + kOld;
      }
      // Doubled braces are literal ones in a fmt string: for SYS-1 this gives "{@SYS-1}".
      text = replaced(text, fmt::format("{{@{}}}", id), stamp);
    }
    // Runs whatever the map says, so SW-1 has an outdated review in each project written here.
    return replaced(text, "{old}", kOld);
  }

  void write_project(const std::map<std::string, std::string>& written) {
    project_.write("quillmark.toml", as_written(std::string(kManifest), written));
    for (const auto& [path, text] : kSources) {
      project_.write(path, as_written(text, written));
    }
  }

  // The project as write_project wrote it, but for the stamps `written` says and the
  // reviews of SW-1 and (added after its id line) SYS-1.
  void expect_project(const std::map<std::string, std::string>& written,
                      std::string_view reviewed = "{old}", std::string_view top_reviewed = "") {
    // The review is changed in the template, before as_written runs: afterwards "{old}" is gone
    // and nothing would match. The default puts "{old}" back in its own place, which as_written
    // then turns into kOld.
    std::string manifest = replaced(std::string(kManifest), "reviewed = \"{old}\"",
                                    fmt::format("reviewed = \"{}\"", reviewed));
    if (!top_reviewed.empty()) {
      // The added line goes below the whole id line, behind its trailing comment, and takes the
      // CRLF end of its neighbours.
      manifest = replaced(manifest, "# the top\r\n",
                          fmt::format("# the top\r\nreviewed = \"{}\"\r\n", top_reviewed));
    }
    EXPECT_EQ(as_written(manifest, written), read_bytes(project_.path() / "quillmark.toml"));
    for (const auto& [path, text] : kSources) {
      SCOPED_TRACE(path);
      EXPECT_EQ(as_written(text, written), read_bytes(project_.path() / path));
    }
  }

  // Takes the arguments by value, since it puts --no-cache in front of them. Without a cache, no
  // run of a test can lean on what an earlier run saw; a test about the cache has to call
  // run_child itself.
  tool_test::ChildOutput run(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), "--no-cache");
    return tool_test::run_child(QUILLMARK_PATH, arguments, project_.path());
  }

  // Stands for an outdated stamp. The tests need it to differ from the current stamp of each
  // requirement.
  const std::string kOld = "0123ab";
  tool_test::ScratchDir project_;
  // The current stamp of each requirement by id, without the "@" that joins it to a link.
  std::map<std::string, std::string> stamps_;
};

TEST_F(Review, OnlyTheStampBytesOfTheLinksToTheReviewedChange) {
  write_project({{"SW-1", "old"}});
  ::chmod((project_.path() / "src/brake.c").c_str(), 0640);
  // SW-1 counts as covered because tags exist for both of its stages: impl in src/brake.c and
  // docs/notes.c, unit in the Python test. An outdated stamp does not take that away; it only adds
  // "unreviewed".
  const auto before = run({"check"});
  EXPECT_EQ(1, before.exit_code) << before.out;
  // SW-1 was reviewed at another version.
  EXPECT_NE(std::string::npos, before.out.find("SW-1   covered   impl:2 unit:1  unreviewed\n"))
      << before.out;

  const auto output = run({"review", "SW-1", "SYS-1", "-y"});
  ASSERT_EQ(0, output.exit_code) << output.err;
  EXPECT_EQ(
      "quillmark.toml: 3 links stamped\ndocs/notes.c: 1 link stamped\nsrc/brake.c: 2 links "
      "stamped\ntests/test_brake.py: 1 link stamped\n",
      output.out);
  // SYS-2 was not reviewed: its links keep no stamp.
  expect_project({{"SW-1", "now"}, {"SYS-1", "now"}}, stamps_["SW-1"], stamps_["SYS-1"]);

  struct stat info {};

  ASSERT_EQ(0, ::stat((project_.path() / "src/brake.c").c_str(), &info));
  // The mask drops the file type bits and leaves the permissions. 0640 was set before the review
  // so that a file written anew with default permissions would be noticed.
  EXPECT_EQ(0640U, info.st_mode & 0777);

  // The check still exits with 1, since the manifest requires stamps and the links to SYS-2 have
  // none.
  const auto after = run({"check"});
  EXPECT_EQ(1, after.exit_code);
  EXPECT_EQ(std::string::npos, after.out.find("unreviewed")) << after.out;
  EXPECT_EQ(std::string::npos, after.out.find("suspect_link")) << after.out;
  EXPECT_EQ(std::string::npos, after.out.find("[impl->SW-1] carries no stamp")) << after.out;
  EXPECT_NE(std::string::npos, after.out.find("[impl->SYS-2] carries no stamp")) << after.out;
}

// The cache keeps the fields of each version seen: a later run names what changed since.
TEST_F(Review, ASuspectLinkNamesTheFieldsThatChangedSinceARunSawThem) {
  // SW-1 keeps its outdated review here, yet the first check is expected to exit with 0: with all
  // links stamped, that alone does not fail it.
  write_project({{"SW-1", "now"}, {"SYS-1", "now"}, {"SYS-2", "now"}});
  // Called without the helper run, which would switch the cache off: this run has to store the
  // fields of SW-1 while its text still says 100 ms.
  ASSERT_EQ(0, tool_test::run_child(QUILLMARK_PATH, {"check"}, project_.path()).exit_code);
  const std::string manifest = read_bytes(project_.path() / "quillmark.toml");
  // Changes the text of SW-1 and nothing else, so its stamp moves on while the links keep the one
  // for 100 ms.
  project_.write("quillmark.toml", replaced(manifest, "100 ms.", "50 ms."));
  const auto cached = tool_test::run_child(QUILLMARK_PATH, {"check"}, project_.path());
  // The expected message stops before the new stamp, which the fixture does not know: stamps_
  // holds the one for the text before the edit.
  EXPECT_NE(std::string::npos,
            cached.out.find(fmt::format("[impl->SW-1@{}] was checked against another version "
                                        "of \"SW-1\" (now ",
                                        stamps_["SW-1"])))
      << cached.out;
  EXPECT_NE(std::string::npos, cached.out.find("; text changed): ")) << cached.out;
  // Without the cache the earlier fields are unknown, so the same project gives no word on what
  // changed.
  EXPECT_EQ(std::string::npos, run({"check"}).out.find("text changed"));
}

TEST_F(Review, StageAndPathKeepTheirTagsAlone) {
  write_project({});
  // Of the three files with tags of SW-1 only the Python test has one for the unit stage.
  ASSERT_EQ(0, run({"review", "SW-1", "--stage", "unit", "-y"}).exit_code);
  std::map<std::string, std::string> none;
  EXPECT_EQ(as_written(kSources.at("src/brake.c"), none),
            read_bytes(project_.path() / "src/brake.c"));
  EXPECT_EQ(as_written(kSources.at("tests/test_brake.py"), {{"SW-1", "now"}}),
            read_bytes(project_.path() / "tests/test_brake.py"));
  // --stage leaves the manifest alone: a refines entry or a review has no stage.
  EXPECT_EQ(as_written(std::string(kManifest), none),
            read_bytes(project_.path() / "quillmark.toml"));

  // Both ids have tags in src/brake.c, and both get stamped. docs/notes.c also has a tag of SW-1
  // but lies outside src/, so it must stay as it was.
  ASSERT_EQ(0, run({"review", "SYS-1", "SW-1", "--path", "src/", "-y"}).exit_code);
  EXPECT_EQ(as_written(kSources.at("src/brake.c"), {{"SW-1", "now"}, {"SYS-1", "now"}}),
            read_bytes(project_.path() / "src/brake.c"));
  EXPECT_EQ(as_written(kSources.at("docs/notes.c"), none),
            read_bytes(project_.path() / "docs/notes.c"));
}

TEST_F(Review, DryRunPrintsAUnifiedDiffAndWritesNothing) {
  write_project({{"SYS-2", "old"}});
  const auto output = run({"review", "SYS-2", "--dry-run"});
  ASSERT_EQ(0, output.exit_code) << output.err;
  const std::string now = stamps_["SYS-2"];
  EXPECT_EQ(fmt::format("--- a/quillmark.toml\n+++ b/quillmark.toml\n"
                        "@@ -11,10 +11,11 @@\n"
                        " text = \"\"\"\r\n"
                        " Brake within\r\n"
                        " 100 ms.\"\"\"\r\n"
                        "-refines = [\"SYS-1\", 'SYS-2@{0}']\r\n"
                        "+refines = [\"SYS-1\", 'SYS-2@{1}']\r\n"
                        " reviewed = \"{0}\"\r\n"
                        " required_stages = [\"impl\", \"unit\"]\r\n"
                        " \r\n"
                        " [[requirements]]\r\n"
                        " id = \"SYS-2\"\r\n"
                        "+reviewed = \"{1}\"\r\n"
                        " required_stages = []\r\n"
                        "--- a/docs/notes.c\n+++ b/docs/notes.c\n"
                        "@@ -1,2 +1,2 @@\n"
                        " // caf\xE9 [impl->SW-1] na\xEFve\n"
                        "-// [impl->SYS-2@{0}]\n"
                        "+// [impl->SYS-2@{1}]\n",
                        kOld, now),
            output.out);
  expect_project({{"SYS-2", "old"}});
}

TEST_F(Review, OffATerminalItWritesOnlyWithYes) {
  write_project({});
  // SW-1 accounts for four stamps: its review in the manifest and one tag in each of the three
  // source files.
  const auto output = run({"review", "SW-1"});
  EXPECT_EQ(2, output.exit_code);
  EXPECT_EQ(
      "error: invalid argument: review would write 4 stamps in 4 files and standard input is "
      "no terminal to ask on: pass -y to write them, or --dry-run to see them\n",
      output.err);
  expect_project({});
}

// On a terminal without -y: the diff, then the question; only a yes writes.
TEST_F(Review, OnATerminalItAsksAfterShowingTheDiff) {
  write_project({});
  tool::Options options;
  options.review_ids = {"SYS-2"};
  options.no_cache = true;
  // The refusal has to come first: it leaves the tree as it was, so the second round starts from
  // the same files. Both rounds return Exit::ok, since declining is no error.
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    std::ostringstream out;
    tool::ReviewConsole console;
    console.interactive = true;
    std::string shown_before_asking;
    // Keeps a copy of the output at the moment of the question. Looking at the output after the
    // call could not tell whether the diff came before or after the answer.
    console.confirm = [&](std::ostream&) {
      shown_before_asking = out.str();
      return yes;
    };
    EXPECT_EQ(tool::Exit::ok, tool::review_project(options, project_.path(), out, console));
    EXPECT_TRUE(shown_before_asking.starts_with("--- a/quillmark.toml\n")) << shown_before_asking;
    EXPECT_NE(std::string::npos, shown_before_asking.find("+// [impl->SYS-2@"));
    if (yes) {
      EXPECT_TRUE(out.str().ends_with("docs/notes.c: 1 link stamped\n")) << out.str();
    } else {
      EXPECT_TRUE(out.str().ends_with("nothing written\n")) << out.str();
      expect_project({});
    }
  }
  EXPECT_EQ(as_written(kSources.at("docs/notes.c"), {{"SYS-2", "now"}}),
            read_bytes(project_.path() / "docs/notes.c"));
}

// Links to SYS-2 and SW-1 have no stamp and get the current one. The reviews in the manifest are
// untouched: SW-1 keeps its old one, and no review line is added for SYS-1 or SYS-2.
TEST_F(Review, InitStampsOnlyWhatCarriesNoStamp) {
  write_project({{"SYS-1", "old"}});
  const auto output = run({"review", "--init", "-y"});
  ASSERT_EQ(0, output.exit_code) << output.err;
  // An old stamp may be suspect: only a review of its requirement clears it.
  expect_project({{"SYS-1", "old"}, {"SYS-2", "now"}, {"SW-1", "now"}});
  const auto again = run({"review", "--init", "-y"});
  EXPECT_EQ("nothing to stamp: every link is stamped with its requirement's current version\n",
            again.out);
}

// Each row must exit with 2 and print just its message to standard error. One row passes -y, so
// there it is the unknown id, and not the lack of a terminal, that stops the writing.
TEST_F(Review, UsageErrors) {
  write_project({});

  struct Row {
    std::vector<std::string> arguments;
    std::string_view message;
  };

  const Row kRows[] = {
      {{"review"},
       "error: invalid argument: review needs the ids of the requirements reviewed, as in "
       "quillmark review REQ-A-001, or --init; run \"quillmark --help\" for usage\n"},
      {{"review", "--init", "SW-1"},
       "error: invalid argument: review --init stamps every link and takes no ID; give one or "
       "the other; run \"quillmark --help\" for usage\n"},
      {{"review", "SW-2", "-y"},
       "error: invalid argument: unknown requirement \"SW-2\"; did you mean \"SW-1\"?\n"},
      {{"review", "SW-1", "--stage", "test"},
       "error: invalid argument: unknown stage \"test\" for --stage (stages: doc, impl, unit, "
       "int)\n"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.message);
    const auto output = run(row.arguments);
    EXPECT_EQ(2, output.exit_code);
    EXPECT_EQ(row.message, output.err);
  }
  expect_project({});
}

// What a stamp cannot be written into without touching more is left as it is, and named.
TEST(ReviewLeftAlone, EscapesInlineEntriesAndLinksAreNamed) {
  // Uses a manifest of its own, as the fixture's template has no inline tables. The doubled
  // backslash leaves an escape in the TOML string: it parses to "SYS-1", but its bytes are not the
  // id.
  tool_test::ScratchDir project;
  const std::string manifest =
      "requirements = [{ id = \"SYS-1\", required_stages = [] },\n"
      "  { id = \"SW-1\", refines = [\"SYS\\u002d1\"], required_stages = [] }]\n";
  project.write("quillmark.toml", manifest);
  project.write("src/a.c", "// [impl->SYS-1]\n");
  // The target is relative to the directory of the link, so it leads to src/a.c.
  std::filesystem::create_symlink("a.c", project.path() / "src" / "link.c");
  const auto output =
      tool_test::run_child(QUILLMARK_PATH, {"--no-cache", "review", "SYS-1", "-y"}, project.path());
  ASSERT_EQ(0, output.exit_code) << output.err;
  // What is left alone gives notes but no failure: the run exits with 0 and still stamps src/a.c.
  // The stamp in the expected note is that of requirement 0, SYS-1.
  EXPECT_EQ(
      "note: left alone: quillmark.toml:2: refines entry \"SYS-1\" of \"SW-1\" is written in "
      "a way a stamp cannot be written into without touching more (an escape, a string over "
      "lines)\n"
      "note: left alone: quillmark.toml:1: \"reviewed\" of \"SYS-1\" cannot be added after its "
      "id (write reviewed = \"" +
          tool::ProjectFingerprints(tool::parse_manifest(manifest)).stamp(0) +
          "\" in its entry)\n"
          "note: left alone: src/link.c: a symbolic link, never written through (its file is "
          "stamped by its own name where a scan reads it)\n"
          "src/a.c: 1 link stamped\n",
      output.out);
  EXPECT_EQ(manifest, read_bytes(project.path() / "quillmark.toml"));
  // Replacing the link by a regular file would leave the right text behind it, so its kind is
  // checked as well.
  EXPECT_TRUE(std::filesystem::is_symlink(project.path() / "src" / "link.c"));
}

// Someone saves a file while review runs: the file keeps their bytes, and review says so.
TEST_F(Review, AFileEditedBetweenReadAndWriteIsRefused) {
  // Calls the steps of a review one by one, because the edit has to fall between the read and the
  // write, which a child process gives no hold on.
  write_project({});
  const tool::ProjectFiles project(project_.path());
  const std::string text = tool::read_manifest_text(project);
  const tool::Manifest manifest = tool::parse_manifest(text);
  const tool::ScanResult scan =
      tool::scan_project(project, manifest, tool::resolve_roots(project, manifest));
  tool::Options options;
  options.review_ids = {"SW-1"};
  std::vector<std::string> left_alone;
  const auto files = tool::plan_stamps(project, manifest, text, scan, options, left_alone);
  // The manifest, for the review of SW-1, and the three source files.
  ASSERT_EQ(4U, files.size());
  EXPECT_TRUE(left_alone.empty());
  const std::string theirs = "// [impl->SW-1] edited meanwhile\n";
  tool::ReviewConsole console;
  // Called with the path of a file about to be committed; only src/brake.c is edited, so the
  // others must still go through.
  console.before_commit = [&](const std::string& path) {
    if (path == "src/brake.c") {
      project_.write(path, theirs);
    }
  };
  // The result lists the files refused. One refusal does not stop the rest: the Python test is
  // stamped all the same.
  EXPECT_EQ(std::vector<std::string>{"src/brake.c"}, tool::write_stamped(project, files, console));
  EXPECT_EQ(theirs, read_bytes(project_.path() / "src/brake.c"));
  EXPECT_EQ(as_written(kSources.at("tests/test_brake.py"), {{"SW-1", "now"}}),
            read_bytes(project_.path() / "tests/test_brake.py"));
  // No temporary file is left beside it.
  std::size_t entries = 0;
  // The template puts one file into src, so a second entry would be a leftover.
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator(project_.path() / "src")) {
    ++entries;
  }
  EXPECT_EQ(1U, entries);
}

}  // namespace
