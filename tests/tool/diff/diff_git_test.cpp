// diff REV [REV2] on a repository the test makes: two commits with a known change of every
// kind, compared in each form, with the work tree as the later side, and with revisions that
// cannot be compared.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/tool/scratch.h"
#include "tests/tool/spawn.h"

namespace {

using nlohmann::json;

constexpr std::string_view kFirstManifest =
    "[scan]\nroots = [\"src\"]\n"
    "[attributes]\nasil = { description = \"integrity level\", values = [\"QM\", \"B\", \"D\"] }\n"
    "[[requirements]]\nid = \"SYS-001\"\nrequired_stages = []\n"
    "[[requirements]]\nid = \"SYS-002\"\nrequired_stages = []\n"
    "[[requirements]]\nid = \"REQ-A-001\"\ntitle = \"Read the input\"\n"
    "text = \"The tool shall read every file\"\nasil = \"B\"\nrefines = [\"SYS-001\"]\n"
    "required_stages = [\"impl\"]\n"
    "[[requirements]]\nid = \"REQ-B-001\"\ntitle = \"Report errors\"\n"
    "required_stages = [\"impl\"]\n";

constexpr std::string_view kSecondManifest =
    "[scan]\nroots = [\"src\"]\n"
    "[attributes]\nasil = { description = \"integrity level\", values = [\"QM\", \"B\", \"D\"] }\n"
    "[[requirements]]\nid = \"SYS-001\"\nrequired_stages = []\n"
    "[[requirements]]\nid = \"SYS-002\"\nrequired_stages = []\n"
    "[[requirements]]\nid = \"REQ-A-001\"\ntitle = \"Read all input\"\n"
    "text = \"The tool shall read every file\\nand link\"\nasil = \"D\"\n"
    "refines = [\"SYS-002\"]\nrequired_stages = [\"impl\", \"unit\"]\n"
    "[[requirements]]\nid = \"REQ-C-001\"\ntitle = \"Write the output\"\n"
    "required_stages = [\"impl\"]\n";

class Diff : public testing::Test {
 protected:
  // Commit 1: a.rs holds tags of REQ-A-001 and REQ-B-001, b.rs one of REQ-A-001. Commit 2
  // changes every field of REQ-A-001 and asks unit evidence of it, removes REQ-B-001, adds
  // REQ-C-001, moves a.rs's REQ-A-001 tag a line down (no change), gives a.rs a tag of
  // REQ-C-001 and moves b.rs's tag into a new c.rs.
  void SetUp() override {
    git({"init", "-q", "."});
    project_.write("quillmark.toml", kFirstManifest);
    project_.write("src/a.rs", "// [impl->REQ-A-001]\n// [impl->REQ-B-001]\n");
    project_.write("src/b.rs", "// [impl->REQ-A-001]\n");
    commit("one");
    project_.write("quillmark.toml", kSecondManifest);
    project_.write("src/a.rs", "\n// [impl->REQ-A-001]\n// [impl->REQ-C-001]\n");
    std::filesystem::remove(project_.path() / "src/b.rs");
    project_.write("src/c.rs", "// [impl->REQ-A-001]\n");
    commit("two");
  }

  std::string git(std::vector<std::string> arguments) const {
    std::vector<std::string> words = {"-c", "user.name=t", "-c", "user.email=t@example.com"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const auto output = tool_test::run_child("/usr/bin/git", words, project_.path());
    EXPECT_EQ(0, output.exit_code) << output.err;
    return output.out;
  }

  void commit(const std::string& message) const {
    git({"add", "-A"});
    git({"commit", "-q", "-m", message});
  }

  std::string commit_of(const std::string& revision) const {
    std::string name = git({"rev-parse", revision});
    name.pop_back();
    return name;
  }

  tool_test::ChildOutput run(std::vector<std::string> arguments) const {
    return tool_test::run_child(QUILLMARK_PATH, arguments, project_.path());
  }

  json run_json(std::vector<std::string> arguments) const {
    const auto output = run(arguments);
    EXPECT_EQ(0, output.exit_code) << output.out << output.err;
    return json::parse(output.out);
  }

  tool_test::ScratchDir project_;
};

TEST_F(Diff, JsonListsEveryChangeBetweenTwoCommits) {
  const json diff = run_json({"diff", "HEAD~1", "HEAD", "--json"});
  EXPECT_EQ(json({{"revision", "HEAD~1"}, {"commit", commit_of("HEAD~1")}, {"workTree", false}}),
            diff.at("from"));
  EXPECT_EQ(json({{"revision", "HEAD"}, {"commit", commit_of("HEAD")}, {"workTree", false}}),
            diff.at("to"));
  EXPECT_EQ(json::parse(R"([{"id": "REQ-C-001", "title": "Write the output"}])"), diff.at("added"));
  EXPECT_EQ(json::parse(R"([{"id": "REQ-B-001", "title": "Report errors"}])"), diff.at("removed"));
  EXPECT_EQ(json::parse(R"([{
    "id": "REQ-A-001",
    "fields": [
      {"name": "title", "before": "Read the input", "after": "Read all input"},
      {"name": "text", "before": "The tool shall read every file",
       "after": "The tool shall read every file\nand link"}],
    "textWords": [{"same": "The tool shall read every file"}, {"added": "and link"}],
    "attributes": [{"name": "asil", "before": "B", "after": "D"}],
    "refines": {"added": ["SYS-002"], "removed": ["SYS-001"]},
    "requiredStages": {"added": ["unit"], "removed": []}}])"),
            diff.at("changed"));
  EXPECT_EQ(json::parse(R"([
    {"id": "REQ-A-001", "stage": "impl", "gained": [{"path": "src/c.rs", "line": 1}],
     "lost": [{"path": "src/b.rs", "line": 1}]},
    {"id": "REQ-C-001", "stage": "impl", "gained": [{"path": "src/a.rs", "line": 3}],
     "lost": []},
    {"id": "REQ-B-001", "stage": "impl", "gained": [],
     "lost": [{"path": "src/a.rs", "line": 2}]}])"),
            diff.at("evidence"));
  // SYS-002 is refined now by REQ-A-001, which misses its unit stage: covered on its own, no
  // longer in depth.
  EXPECT_EQ(json::parse(R"([
    {"id": "SYS-002", "before": "covered", "after": "covered", "deepBefore": "covered",
     "deepAfter": "missing"},
    {"id": "REQ-A-001", "before": "covered", "after": "missing", "deepBefore": "covered",
     "deepAfter": "missing"}])"),
            diff.at("states"));
  EXPECT_EQ(json::array(), diff.at("suspect"));
  // Read from git alone: the work tree and the index are as the commit left them.
  EXPECT_EQ("", git({"status", "--porcelain"}));
}

TEST_F(Diff, TextFormShowsEachChangeOnItsLine) {
  const auto output = run({"diff", "HEAD~1", "HEAD"});
  EXPECT_EQ(0, output.exit_code) << output.err;
  EXPECT_EQ("diff HEAD~1 (" + commit_of("HEAD~1").substr(0, 12) + ") .. HEAD (" +
                commit_of("HEAD").substr(0, 12) +
                ")\n"
                "added:\n"
                "  REQ-C-001  Write the output\n"
                "removed:\n"
                "  REQ-B-001  Report errors\n"
                "changed:\n"
                "  REQ-A-001\n"
                "    title: \"Read the input\" -> \"Read all input\"\n"
                "    text: The tool shall read every file {+and link+}\n"
                "    asil: \"B\" -> \"D\"\n"
                "    refines: +SYS-002 -SYS-001\n"
                "    required_stages: +unit\n"
                "evidence:\n"
                "  REQ-A-001 impl: +src/c.rs:1 -src/b.rs:1\n"
                "  REQ-C-001 impl: +src/a.rs:3\n"
                "  REQ-B-001 impl: -src/a.rs:2\n"
                "states:\n"
                "  SYS-002: covered -> covered (in depth: covered -> missing)\n"
                "  REQ-A-001: covered -> missing (in depth: covered -> missing)\n"
                "1 requirement added, 1 requirement removed, 1 requirement changed, 3 stages "
                "with evidence gained or lost, 2 states changed\n",
            output.out);
  EXPECT_EQ("", output.err);
}

// The comment a pull request gets, read by a CommonMark parser with GitHub's tables.
TEST_F(Diff, MarkdownParsesAndItsTablesAreTables) {
  project_.write("quillmark.toml",
                 std::string(kSecondManifest) + "[[requirements]]\nid = \"REQ-D-001\"\n" +
                     "title = \"Pipes | and <b>tags</b>\"\nrequired_stages = []\n");
  const auto output = run({"diff", "HEAD~1", "--format", "markdown", "--output", "diff.md"});
  ASSERT_EQ(0, output.exit_code) << output.err;
  const auto rendered =
      tool_test::run_child("/usr/bin/cmark-gfm",
                           {"--extension", "table", "--extension", "strikethrough",
                            (project_.path() / "diff.md").string()},
                           project_.path());
  ASSERT_EQ(0, rendered.exit_code) << rendered.err;
  const std::string& html = rendered.out;
  for (const std::string_view heading :
       {"<h3>Added requirements</h3>\n<table>", "<h3>Removed requirements</h3>\n<table>",
        "<h3>Changed requirements</h3>\n<table>", "<h3>Evidence</h3>\n<table>",
        "<h3>States</h3>\n<table>"}) {
    EXPECT_NE(std::string::npos, html.find(heading)) << heading << "\n" << html;
  }
  EXPECT_NE(std::string::npos, html.find("<td>REQ-D-001</td>\n<td>Pipes | and &lt;b&gt;tags"
                                         "&lt;/b&gt;</td>"))
      << html;
  EXPECT_NE(std::string::npos, html.find("<td>The tool shall read every file "
                                         "<strong>and link</strong></td>"))
      << html;
  EXPECT_NE(std::string::npos, html.find("<td>src/c.rs:1</td>\n<td>src/b.rs:1</td>")) << html;
  EXPECT_EQ(std::string::npos, html.find("<b>")) << html;
}

// The work tree as it stands, unsaved to git, with its results as check reads them; the
// revision has none, since none were committed.
TEST_F(Diff, TheWorkTreeIsTheLaterSideWithItsResults) {
  project_.write("quillmark.toml", std::string(kSecondManifest) +
                                       "[[requirements]]\nid = \"REQ-T-001\"\n"
                                       "required_stages = [\"unit\"]\n");
  commit("three");
  project_.write("src/calc_test.rs", "#[test]\nfn adds() {\n  // [unit->REQ-T-001]\n}\n");
  project_.write("results.xml",
                 "<?xml version=\"1.0\"?>\n<testsuites><testsuite name=\"t\">"
                 "<testcase classname=\"calc_test\" name=\"adds\" file=\"src/calc_test.rs\">"
                 "<failure message=\"wrong\"/></testcase></testsuite></testsuites>\n");
  const json diff = run_json({"diff", "HEAD", "--json", "--results", "results.xml"});
  EXPECT_EQ(json({{"revision", nullptr}, {"commit", nullptr}, {"workTree", true}}), diff.at("to"));
  EXPECT_EQ(json::parse(R"([{"id": "REQ-T-001", "stage": "unit",
    "gained": [{"path": "src/calc_test.rs", "line": 3}], "lost": []}])"),
            diff.at("evidence"));
  EXPECT_EQ(json::parse(R"([{"id": "REQ-T-001", "before": "missing", "after": "failed",
    "deepBefore": "missing", "deepAfter": "failed"}])"),
            diff.at("states"));
}

TEST_F(Diff, ARevisionThatCannotBeComparedIsAnInvalidArgumentNamingIt) {
  project_.write("quillmark.toml", "[[requirements]]\nid = \"REQ-A\"\nrequired_stages = [\"doc\n");
  commit("broken");
  // Kept in the work tree, where the run finds it, but left out of the next commit.
  git({"rm", "-q", "--cached", "quillmark.toml"});
  git({"commit", "-q", "-m", "gone"});

  struct Row {
    std::vector<std::string> arguments;
    std::string err;
  };

  const Row rows[] = {
      {{"diff", "no-such-ref"},
       "error: invalid argument: revision \"no-such-ref\": git knows no such commit: fatal: "
       "Needed a single revision\n"},
      // Refused before git runs: after "--", as a shell script may pass it, never an option.
      {{"diff", "--", "-x"},
       "error: invalid argument: revision \"-x\" cannot start with \"-\"; name a branch, tag or "
       "commit\n"},
      {{"diff", "HEAD~2", "--", "--output=stolen"},
       "error: invalid argument: revision \"--output=stolen\" cannot start with \"-\"; name a "
       "branch, tag or commit\n"},
      {{"diff", "HEAD~2", "HEAD~1"},
       "error: invalid argument: revision \"HEAD~1\": quillmark.toml:3:24: invalid TOML: "},
      {{"diff", "HEAD~2", "HEAD"},
       "error: invalid argument: revision \"HEAD\" holds no quillmark.toml where the work tree "
       "has it; name a revision that has one\n"},
      {{"diff", "HEAD~2", "HEAD~1", "--results", "results.xml"},
       "error: invalid argument: --results judges the work tree, and diff HEAD~2 HEAD~1 compares "
       "two revisions; give one revision to compare with the work tree\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.arguments.back());
    const auto output = run(row.arguments);
    EXPECT_EQ(2, output.exit_code);
    EXPECT_EQ(row.err, output.err.substr(0, row.err.size()));
    EXPECT_EQ("", output.out);
  }
  EXPECT_FALSE(std::filesystem::exists(project_.path() / "stolen"));
  // SARIF is a form for findings; the error is still given in it, as for every run.
  const auto sarif = run({"diff", "HEAD~1", "--format", "sarif"});
  EXPECT_EQ(2, sarif.exit_code);
  EXPECT_EQ("error: invalid argument: diff has no sarif form (forms: text, json, markdown, html)\n",
            sarif.err);
}

// A project below the repository's top is read from its own place in each revision, its files
// whole however large; a link the revision holds to a file outside the project is not
// followed there.
TEST(DiffPlaces, AProjectInASubdirectoryAndALinkOutOfIt) {
  tool_test::ScratchDir repository;
  tool_test::ScratchDir outside;
  outside.write("secret.rs", "// [impl->REQ-A]\n");
  const auto git = [&](std::vector<std::string> arguments) {
    std::vector<std::string> words = {"-c", "user.name=t", "-c", "user.email=t@example.com"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const auto output = tool_test::run_child("/usr/bin/git", words, repository.path());
    ASSERT_EQ(0, output.exit_code) << output.err;
  };
  git({"init", "-q", "."});
  repository.write("proj/quillmark.toml",
                   "[[requirements]]\nid = \"REQ-A\"\nrequired_stages = [\"impl\"]\n");
  repository.write("other/quillmark.toml", "not a manifest [\n");
  git({"add", "-A"});
  git({"commit", "-q", "-m", "one"});
  repository.write("proj/src/a.rs", "// [impl->REQ-A]\n");
  // Larger than a block of git's output: written out across blocks, its last line intact.
  repository.write("proj/src/big.rs", std::string(200'000, '\n') + "// [impl->REQ-A]\n");
  std::filesystem::create_symlink(outside.path() / "secret.rs", repository.path() / "proj/leak.rs");
  std::filesystem::create_symlink("../../other/quillmark.toml",
                                  repository.path() / "proj/src/up.rs");
  git({"add", "-A"});
  git({"commit", "-q", "-m", "two"});
  const auto output = tool_test::run_child(QUILLMARK_PATH, {"diff", "HEAD~1", "HEAD", "--json"},
                                           repository.path() / "proj");
  ASSERT_EQ(0, output.exit_code) << output.err;
  EXPECT_EQ(json::parse(R"([{"id": "REQ-A", "stage": "impl",
    "gained": [{"path": "src/a.rs", "line": 1}, {"path": "src/big.rs", "line": 200001}],
    "lost": []}])"),
            json::parse(output.out).at("evidence"));
}

}  // namespace
