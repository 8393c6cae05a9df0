// The tool as users and scripts meet it: the built executable run in small projects.
#include <unistd.h>

#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/tool/scratch.h"
#include "tests/tool/spawn.h"

namespace {

using nlohmann::json;

// Runs the built executable as a child process in a scratch project and checks what a caller sees:
// exit code, standard output and standard error. A typical test writes a quillmark.toml and some
// tagged sources into project_, calls run or run_json, and compares the report with exact text or
// JSON. Files have to be written before the run that should see them, and several tests edit the
// project between runs. The exit codes form one contract across the tests: 0 for a run without
// findings, 1 for findings, 2 for invalid arguments, 3 for a manifest error.
constexpr std::string_view kGroupManifest =
    "[scan]\n"
    "roots = [\"src\"]\n"
    "[[requirements]]\n"
    "id = \"REQ-A-001\"\n"
    "required_stages = [\"impl\"]\n"
    "[[requirements]]\n"
    "id = \"REQ-B-001\"\n"
    "required_stages = [\"impl\"]\n"
    "[[requirements]]\n"
    "id = \"REQ-C-001\"\n"
    "required_stages = [\"impl\"]\n"
    "[[groups]]\n"
    "name = \"phase-1\"\n"
    "requirements = [\"REQ-A-001\", \"REQ-B-001\"]\n";

constexpr std::string_view kGroupSource =
    "// [impl->REQ-A-001]\npub fn a() {}\n\n// [impl->REQ-B-001]\npub fn b() {}\n";

// GoogleTest builds a new fixture object for each test, so files, caches and reports left in
// project_ by one test cannot reach another. Within a test they stay, which the cache tests depend
// on.
class EndToEnd : public testing::Test {
 protected:
  // The child works in the project's directory, so relative names in arguments, such as
  // shard-1.json, land there. Nothing is checked here: a test that cares about the exit code has
  // to compare it itself.
  tool_test::ChildOutput run(const std::vector<std::string>& arguments) const {
    return tool_test::run_child(QUILLMARK_PATH, arguments, project_.path());
  }

  // Runs with the arguments, expects `status`, and parses standard output.
  json run_json(const std::vector<std::string>& arguments, int status) const {
    const auto output = run(arguments);
    // An EXPECT and not an ASSERT, because ASSERT macros return without a value and so cannot be
    // used in a function that returns json. Both streams are added to the message, since the parse
    // below may end the test next.
    EXPECT_EQ(status, output.exit_code) << "stdout=" << output.out << " stderr=" << output.err;
    // Standard output must be exactly one JSON document. Empty output or stray text makes parse
    // throw, and GoogleTest reports that as a failed test. Standard error is not part of what is
    // parsed.
    return json::parse(output.out);
  }

  // Leaves a project where a plain check exits with 1 because REQ-C-001 has no impl evidence,
  // while the same check with --group phase-1 exits with 0. Tests add a further source file when
  // they need REQ-C-001 covered.
  void write_group_project() const {
    project_.write("quillmark.toml", kGroupManifest);
    project_.write("src/done.rs", kGroupSource);
  }

  tool_test::ScratchDir project_;
};

// Keeps the order and any duplicates of the evidence, so a comparison with its result also pins
// the order of the report and catches a file listed twice. A null value gives an empty list, and
// an entry without a path throws through at().
std::vector<std::string> paths_of(const json& evidence) {
  std::vector<std::string> paths;
  for (const auto& entry : evidence) {
    paths.push_back(entry.at("path").get<std::string>());
  }
  return paths;
}

TEST_F(EndToEnd, DocstringTagIsImplEvidenceAtItsLine) {
  project_.write("quillmark.toml",
                 "[scan]\nroots = [\"src\"]\n[[requirements]]\nid = \"REQ-PY-DOCSTRING\"\n"
                 "required_stages = [\"impl\"]\n");
  project_.write("src/code.py",
                 "def in_docstring():\n    \"\"\"Implementation lives here.\n\n"
                 "    [impl->REQ-PY-DOCSTRING]\n    \"\"\"\n    return True\n");
  const json report = run_json({"check", "--json"}, 0);
  const json& evidence = report["requirements"][0]["stages"]["impl"]["evidence"];
  EXPECT_EQ(json::parse(R"([{"path": "src/code.py", "line": 4}])"), evidence);
}

TEST_F(EndToEnd, MermaidArrowsAndLabelsGiveNoFinding) {
  project_.write("quillmark.toml",
                 "[scan]\nroots = [\"docs\"]\n[[requirements]]\n"
                 "id = \"REQ-DIAGRAM\"\nrequired_stages = []\n");
  // The label has square brackets and arrows with blanks around them, close to the form that is
  // reported as malformed in "[unit -> later]" elsewhere in these tests. It names no stage, and
  // must give neither a finding nor a non-zero exit.
  project_.write("docs/pipeline.md",
                 "# Pipeline\n\n```mermaid\ngraph LR\n"
                 "  A[\"rgb24 -> yuv420p -> H.264\"] --> B\n```\n");
  EXPECT_EQ(json::array(), run_json({"check", "--json"}, 0)["findings"]);
}

TEST_F(EndToEnd, TlaLineCommentsCountBlockCommentsDoNot) {
  project_.write("quillmark.toml",
                 "[scan]\nroots = [\"docs\", \"models\"]\n[[requirements]]\n"
                 "id = \"REQ-DEMO-03\"\ntitle = \"Demo protocol invariant\"\n"
                 "required_stages = [\"doc\", \"impl\"]\n");
  project_.write("docs/protocol.md", "<!-- [doc->REQ-DEMO-03] -->\n# Protocol\n");
  project_.write("models/Handoff.tla",
                 "---- MODULE Handoff ----\n"
                 "(* [impl->REQ-DEMO-03] not scanned in block comment *)\n"
                 "\\* [impl->REQ-DEMO-03]\n"
                 "Promote == ready = gen  \\* [impl->REQ-DEMO-03]\n"
                 "====\n");
  const json report = run_json({"trace", "REQ-DEMO-03", "--json"}, 0);
  EXPECT_EQ(json::parse(R"([{"path": "models/Handoff.tla", "line": 3},
                            {"path": "models/Handoff.tla", "line": 4}])"),
            report["requirements"][0]["stages"]["impl"]["evidence"]);
  EXPECT_EQ(json::array(), report["findings"]);
}

TEST_F(EndToEnd, ShellPowerShellAndBashCommentsCountForTheirStage) {
  project_.write("quillmark.toml",
                 "[scan]\nroots = [\"docs\", \"installer\", \"tests\"]\n[[requirements]]\n"
                 "id = \"REQ-DEMO-02\"\ntitle = \"Demo installer requirement\"\n"
                 "required_stages = [\"doc\", \"impl\", \"int\"]\n");
  project_.write("docs/install.md", "<!-- [doc->REQ-DEMO-02] -->\n# Install\n");
  project_.write("installer/install.sh", "#!/bin/sh\n# [impl->REQ-DEMO-02]\nmv -f \"$a\" \"$b\"\n");
  // The tag follows code on the same line, and the file has no shebang, so the .ps1 ending alone
  // has to select the comment syntax. The .bash file below likewise starts with its tag and not
  // with a shebang.
  project_.write("installer/install.ps1", "$x = 1 # [impl->REQ-DEMO-02]\n");
  project_.write("tests/install_e2e.bash", "# [int->REQ-DEMO-02]\nrun_the_thing\n");
  const json report = run_json({"trace", "REQ-DEMO-02", "--json"}, 0);
  const json& stages = report["requirements"][0]["stages"];
  // The evidence comes sorted by path, with .ps1 before .sh although the .sh file was written
  // first. The extra parentheses are needed because the preprocessor would otherwise take the
  // comma between the two braced strings as a separator of macro arguments.
  EXPECT_EQ((std::vector<std::string>{"installer/install.ps1", "installer/install.sh"}),
            paths_of(stages["impl"]["evidence"]));
  EXPECT_EQ(std::vector<std::string>{"tests/install_e2e.bash"},
            paths_of(stages["int"]["evidence"]));
  EXPECT_EQ(json::array(), report["findings"]);
}

TEST_F(EndToEnd, TypeScriptUnderTheLastOfSixRootsIsScanned) {
  project_.write("quillmark.toml",
                 "[scan]\nroots = [\"docs\", \".planning\", \"tools\", \"scripts\", \"packages\", "
                 "\"apps\"]\n[[requirements]]\nid = \"REQ-DEMO-01\"\ntitle = \"Demo requirement\"\n"
                 "required_stages = [\"doc\", \"impl\", \"unit\", \"int\"]\n");
  project_.write("docs/demo.md", "<!-- [doc->REQ-DEMO-01] -->\n# Demo\n");
  project_.write("apps/server/src/foo.ts", "export const foo = true; // [impl->REQ-DEMO-01]\n");
  project_.write("apps/server/test/foo.test.ts", "test('foo', () => {}); // [unit->REQ-DEMO-01]\n");
  project_.write("apps/server/test/foo.integ.test.ts",
                 "test('foo integration', () => {}); // [int->REQ-DEMO-01]\n");
  // These four roots hold no files but must exist: a root that is missing is a manifest error with
  // exit code 3, and the run would end before it reached apps.
  for (const char* empty : {".planning", "tools", "scripts", "packages"}) {
    project_.make_dir(empty);
  }
  const json report = run_json({"trace", "REQ-DEMO-01", "--json"}, 0);
  const json& stages = report["requirements"][0]["stages"];
  EXPECT_EQ(std::vector<std::string>{"apps/server/src/foo.ts"},
            paths_of(stages["impl"]["evidence"]));
  EXPECT_EQ(std::vector<std::string>{"apps/server/test/foo.test.ts"},
            paths_of(stages["unit"]["evidence"]));
  EXPECT_EQ(std::vector<std::string>{"apps/server/test/foo.integ.test.ts"},
            paths_of(stages["int"]["evidence"]));
  EXPECT_EQ(json::array(), report["findings"]);
}

TEST_F(EndToEnd, MappedExtensionsAreScannedByTheirFamily) {
  // The two mapped endings are tested with the two comment forms of c_like, a line comment in the
  // .dot file and a block comment inside code in the .kt file. The arrow in "a -> b" is plain code
  // and must give no finding.
  project_.write("quillmark.toml",
                 "[scan]\nroots = [\"docs\", \"workflows\", \"app\"]\n[scan.extensions]\n"
                 "\".dot\" = \"c_like\"\n\".kt\" = \"c_like\"\n[[requirements]]\n"
                 "id = \"REQ-DEMO-05\"\ntitle = \"Demo extension-mapped requirement\"\n"
                 "required_stages = [\"doc\", \"impl\", \"unit\"]\n");
  project_.write("docs/workflow.md", "<!-- [doc->REQ-DEMO-05] -->\n# Workflow\n");
  project_.write("workflows/preflight.dot", "// [impl->REQ-DEMO-05]\ndigraph { a -> b }\n");
  project_.write("app/FooTest.kt", "class FooTest { /* [unit->REQ-DEMO-05] */ }\n");
  const json report = run_json({"check", "--json"}, 0);
  EXPECT_EQ(json::array(), report["findings"]);
  const json& stages = report["requirements"][0]["stages"];
  EXPECT_EQ(std::vector<std::string>{"workflows/preflight.dot"},
            paths_of(stages["impl"]["evidence"]));
  EXPECT_EQ(std::vector<std::string>{"app/FooTest.kt"}, paths_of(stages["unit"]["evidence"]));
}

// A project with scripts known by their first line, templates, man pages and files no language
// is known for.
void write_mixed_project(const tool_test::ScratchDir& project) {
  // No requirement X is declared, so wherever [impl->X] were read as a tag it would add an
  // unknown_requirement finding. That lets the callers use an empty findings list as proof that
  // strings, plain text and unread files were left alone. The requirements are declared in the
  // order A to E, which the tests index as 0 to 4.
  project.write("quillmark.toml",
                "[scan]\nroots = [\"bin\", \"src\", \"man\"]\nexclude = [\"src/skip/*\"]\n"
                "[scan.extensions]\n\".map.in\" = \"hash\"\n"
                "[[requirements]]\nid = \"REQ-A-001\"\nrequired_stages = [\"impl\", \"doc\"]\n"
                "[[requirements]]\nid = \"REQ-B-001\"\nrequired_stages = [\"impl\"]\n"
                "[[requirements]]\nid = \"REQ-C-001\"\nrequired_stages = [\"impl\"]\n"
                "[[requirements]]\nid = \"REQ-D-001\"\nrequired_stages = [\"impl\"]\n"
                "[[requirements]]\nid = \"REQ-E-001\"\nrequired_stages = [\"impl\"]\n");
  project.write("bin/tool", "#!/usr/bin/env python3\n# [impl->REQ-A-001]\nprint('[impl->X]')\n");
  // The interpreter line carries an argument, and the file must still be known as a shell script.
  // Of the two tags on the echo line, only the one after the # is in a comment; the quoted one is
  // program text.
  project.write("bin/run", "#!/bin/sh -e\necho '[impl->X]' # [impl->REQ-B-001]\n");
  // A shebang does not change the language of a file with an extension: this is Ruby.
  project.write("bin/setup.rb", "#!/usr/bin/env python3\n=begin\n[impl->REQ-C-001]\n=end\n");
  // The length is passed because a string built from the bare literal would end at the first NUL
  // byte. The literal is split after \x7f because E is a hexadecimal digit and would otherwise
  // become part of the escape.
  project.write("bin/blob", std::string("\x7f"
                                        "ELF\0\0\0 [impl->X]\n",
                                        16));
  project.write("bin/notes", "plain text [impl->X]\n");
  // The manifest maps no ending for this template, yet its block comment is expected to count, so
  // the ending before .in decides the language. In other.xyz.in that inner ending leads to no
  // known language, and the file is counted under .in.
  project.write("src/config.h.in", "/* [impl->REQ-D-001] */\n#define VERSION \"@VERSION@\"\n");
  // Matches the two-part key ".map.in" of [scan.extensions], which makes # start a comment here.
  project.write("src/foo.map.in", "# [impl->REQ-E-001]\n");
  project.write("src/other.xyz.in", "[impl->X]\n");
  // Counted together with b.csv under ".csv", so the case of an ending does not matter. The third
  // CSV file lies in the excluded src/skip and must not be counted at all, which leaves the total
  // at 2.
  project.write("src/a.CSV", "[impl->X]\n");
  project.write("src/b.csv", "[impl->X]\n");
  project.write("src/skip/c.csv", "[impl->X]\n");
  // Only the line that starts with the roff comment sign can hold a tag; the [impl->X] in the text
  // of the page must be ignored. The page bar.3x uses the same comment sign, but its ending is not
  // known and it goes into the not-scanned counts.
  project.write("man/foo.3", ".\\\" [doc->REQ-A-001]\n.TH FOO 3\n.SH NAME\nfoo [impl->X]\n");
  project.write("man/bar.3x", ".\\\" [impl->X]\n");
}

TEST_F(EndToEnd, ScriptsTemplatesAndManPagesAreReadAndTheRestCountedByEnding) {
  write_mixed_project(project_);
  const json report = run_json({"check", "--json", "--no-cache"}, 0);
  EXPECT_EQ(json::array(), report["findings"]);
  const json& requirements = report["requirements"];
  EXPECT_EQ(std::vector<std::string>{"bin/tool"},
            paths_of(requirements[0]["stages"]["impl"]["evidence"]));
  EXPECT_EQ(std::vector<std::string>{"man/foo.3"},
            paths_of(requirements[0]["stages"]["doc"]["evidence"]));
  EXPECT_EQ(std::vector<std::string>{"bin/run"},
            paths_of(requirements[1]["stages"]["impl"]["evidence"]));
  EXPECT_EQ(std::vector<std::string>{"bin/setup.rb"},
            paths_of(requirements[2]["stages"]["impl"]["evidence"]));
  EXPECT_EQ(std::vector<std::string>{"src/config.h.in"},
            paths_of(requirements[3]["stages"]["impl"]["evidence"]));
  EXPECT_EQ(std::vector<std::string>{"src/foo.map.in"},
            paths_of(requirements[4]["stages"]["impl"]["evidence"]));
  // The entries are sorted by ending, with the empty ending first. It stands for bin/blob and
  // bin/notes, the two files without an extension whose first line names no interpreter.
  EXPECT_EQ(json::parse(R"([{"ending": "", "count": 2}, {"ending": ".3x", "count": 1},
                            {"ending": ".csv", "count": 2}, {"ending": ".in", "count": 1}])"),
            report["summary"]["notScanned"]);
  // The six are bin/tool, bin/run, bin/setup.rb, src/config.h.in, src/foo.map.in and man/foo.3.
  // Files that are counted as not scanned do not add to this number.
  EXPECT_EQ(6, report["summary"]["filesScanned"]);
  // A binary file without an extension is no script: not a binary file skipped, but one of those
  // without a language.
  EXPECT_EQ(json::array(), report["skipped"]);

  // The text form orders the same counts differently from the JSON: the two .csv files come before
  // the endings with one file each, and the files without an extension come last, in words. The
  // whole output is compared, so a change in wording or column layout fails here.
  const auto text = run({"check", "--no-cache"});
  EXPECT_EQ(
      "REQ-A-001  covered  doc:1 impl:1\n"
      "REQ-B-001  covered  impl:1\n"
      "REQ-C-001  covered  impl:1\n"
      "REQ-D-001  covered  impl:1\n"
      "REQ-E-001  covered  impl:1\n"
      "not scanned: 2 *.csv, 1 *.3x, 1 *.in, 2 without an extension (no language is known for "
      "them; [scan.extensions] maps an ending or a name)\n"
      "5 requirements, 5 covered, 0 findings, 6 files scanned\n",
      text.out);
}

// The cache and the shards keep the counts: a warm run and the merge of two shards give the
// report of one uncached run, byte for byte.
TEST_F(EndToEnd, NotScannedCountsAreTheSameFromTheCacheAndFromShards) {
  write_mixed_project(project_);
  const auto plain = run({"check", "--json", "--no-cache"});
  // The first pass finds no cache, since the run before it used --no-cache; the later passes can
  // use what it left. A fault that shows only when the cache is read, or only after it is written
  // again, therefore appears in the second or third pass.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto cached = run({"check", "--json"});
    EXPECT_EQ(plain.out, cached.out) << cached.err;
  }
  // The two edits swap roles: bin/notes becomes a script with evidence for REQ-B-001, and bin/tool
  // loses its shebang and with it the impl evidence for REQ-A-001. The totals stay the same, six
  // files read and two without an extension, so a stale cache entry shows in the evidence and
  // findings, not in the counts.
  project_.write("bin/notes", "#!/usr/bin/perl\n# [impl->REQ-B-001]\n");
  project_.write("bin/tool", "print('no longer a script')\n");
  const auto edited = run({"check", "--json", "--no-cache"});
  // Guards the comparisons below: if the edits did not change the report, they would pass even
  // with a cache that never noticed the edits.
  EXPECT_NE(plain.out, edited.out);
  // The first of these runs meets a cache that is out of date for two files, the second one meets
  // the cache as the first left it. Both must equal the uncached report.
  EXPECT_EQ(edited.out, run({"check", "--json"}).out);
  EXPECT_EQ(edited.out, run({"check", "--json"}).out);

  // The loop variable is declared as std::string so that shard + "/2" joins strings; deduced from
  // the list it would be a const char*, and adding two of those does not compile.
  for (const std::string shard : {"1", "2"}) {
    // Each shard lacks the evidence the other holds, and says so.
    EXPECT_EQ(1, run({"check", "--shard", shard + "/2", "--json", "--no-cache", "--output",
                      "shard-" + shard + ".json"})
                     .exit_code);
  }
  // The shard reports were written to the project's root, outside the scan roots bin, src and man,
  // so the file of the first shard could not change the counts of the second. The merged report is
  // compared with the edited project, not with the one before the edits.
  const auto merged = run({"merge", "--json", "shard-1.json", "shard-2.json"});
  EXPECT_EQ(edited.out, merged.out) << merged.err;
}

// The cache's own files, without an extension, in the project's root: never counted as files of
// the project left unread.
TEST_F(EndToEnd, TheToolsOwnFolderIsNeitherScannedNorCounted) {
  // Without a [scan] table the whole project is the root, so the tool's own folder lies inside the
  // scanned area and has to be left out by the tool itself.
  project_.write("quillmark.toml", "[[requirements]]\nid = \"R-1\"\nrequired_stages = []\n");
  project_.write("a.rs", "// [impl->R-1]\n");
  // A shell script with a tag for the undeclared R-2. If the folder were scanned, this file would
  // raise the file count and add a finding, and a file without a shebang would show up in a "not
  // scanned" line.
  project_.write(".quillmark/notes", "#!/bin/sh\n# [impl->R-2]\n");
  // The second pass runs with whatever the first one left in the project, so files of the tool's
  // own making are covered as well as the hand-written one.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(
        "R-1  covered  impl:1 (not required)\n1 requirement, 1 covered, 0 findings, 1 file "
        "scanned\n",
        run({"check"}).out);
  }
}

TEST_F(EndToEnd, ExcludedPathsAreNotScanned) {
  project_.write("quillmark.toml",
                 "[scan]\nroots = [\"docs\"]\nexclude = [\"docs/plans/*\"]\n[[requirements]]\n"
                 "id = \"REQ-DEMO-04\"\ntitle = \"Demo exclude requirement\"\n"
                 "required_stages = [\"doc\"]\n");
  project_.write("docs/design.md", "<!-- [doc->REQ-DEMO-04] -->\n# Design\n");
  // Holds a second doc tag for the same requirement and a tag with blanks around its arrow, the
  // two things the checks below would notice in the evidence and in the findings. The exclude
  // pattern is matched against the path from the project's root, not from the root docs.
  project_.write("docs/plans/OLD-PLAN.md", "[doc->REQ-DEMO-04] [impl -> add the tag here]\n");
  const json report = run_json({"check", "--json"}, 0);
  EXPECT_EQ(json::array(), report["findings"]);
  EXPECT_EQ(std::vector<std::string>{"docs/design.md"},
            paths_of(report["requirements"][0]["stages"]["doc"]["evidence"]));
}

TEST_F(EndToEnd, ManifestErrorsNameTheFaultOnStandardError) {
  // String views into literals keep the type usable in a constexpr array. The literals live for
  // the whole program, so the views cannot dangle.
  struct Row {
    std::string_view manifest, message;
  };

  // Line and column count from 1, and the column is that of the opening quote of the value at
  // fault. In the first row, ".lua" takes columns 1 to 6 and " = " columns 7 to 9, so "shell_like"
  // starts at 10. In the second, the bracket after "requirements = " is column 16 and the quote
  // column 17.
  constexpr Row kRows[] = {
      {"[scan.extensions]\n\".lua\" = \"shell_like\"\n[[requirements]]\nid = \"REQ-DEMO-06\"\n"
       "required_stages = []\n",
       "error: manifest_error: quillmark.toml:2:10: unknown family \"shell_like\" for extension "
       "\".lua\" (known families: c_like, hash, markdown, python, roff, tla)\n"},
      {"[[requirements]]\nid = \"REQ-A-001\"\nrequired_stages = []\n[[groups]]\nname = \"x\"\n"
       "requirements = [\"REQ-MISSING\"]\n",
       "error: manifest_error: quillmark.toml:6:17: group \"x\" lists undeclared requirement "
       "\"REQ-MISSING\"\n"},
      {"[scan]\nroots = [\"nowhere\"]\n",
       "error: manifest_error: quillmark.toml:2:10: scan root \"nowhere\" does not exist (create "
       "it or remove it from roots)\n"},
      // A checkout's value quoted in the message cannot clear the terminal or retitle it.
      {"[[requirements]]\nid = \"A\\u001b[2J\\u001b]0;x\\u0007\"\nrequired_stages = []\n",
       "error: manifest_error: quillmark.toml:2:6: requirement id \"A\\x1b[2J\\x1b]0;x\\x07\" may "
       "only hold letters, digits, '-', '_' and '.'\n"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.manifest);
    // Replaces the manifest of the row before, so each row is judged alone in the same project.
    // Without --json the error goes to standard error only, hence the empty standard output below.
    project_.write("quillmark.toml", row.manifest);
    const auto output = run({"check"});
    EXPECT_EQ(3, output.exit_code);
    EXPECT_EQ(row.message, output.err);
    EXPECT_EQ("", output.out);
  }
}

TEST_F(EndToEnd, ManifestErrorWithJsonAlsoPrintsAnErrorDocument) {
  project_.write("quillmark.toml", "[scan.extensions]\n\".lua\" = \"shell_like\"\n");
  const auto output = run({"check", "--json"});
  EXPECT_EQ(3, output.exit_code);
  // Nested pairs whose first part is a string become JSON objects. The position has fields of its
  // own here, so the message lacks the "quillmark.toml:2:10:" prefix that the text on standard
  // error carries. The whole object is compared, so an added field fails the test.
  const json expected = {{"error",
                          {{"kind", "manifest_error"},
                           {"message",
                            "unknown family \"shell_like\" for extension \".lua\" (known families: "
                            "c_like, hash, markdown, python, roff, tla)"},
                           {"path", "quillmark.toml"},
                           {"line", 2},
                           {"column", 10}}}};
  EXPECT_EQ(expected, json::parse(output.out));
  EXPECT_NE(std::string::npos, output.err.find("manifest_error"));
}

TEST_F(EndToEnd, MissingManifestIsAManifestError) {
  // Nothing is written to the project first. The tool also looks in the parent directories, so
  // this test holds only while no directory above the scratch one contains a quillmark.toml.
  const auto output = run({"check", "--json"});
  EXPECT_EQ(3, output.exit_code);
  EXPECT_EQ("manifest_error", json::parse(output.out)["error"]["kind"]);
  EXPECT_EQ(fmt::format("error: manifest_error: quillmark.toml: no quillmark.toml in {} or its "
                        "parents; run quillmark in a project, pass -C DIR, or start one with "
                        "\"quillmark init\"\n",
                        project_.path().string()),
            output.err);
}

TEST_F(EndToEnd, TypeFilterJudgesOnlyThatType) {
  project_.write("quillmark.toml",
                 "[scan]\nroots = [\"src\"]\n[types]\nFR = { description = \"Functional\" }\n"
                 "NFR = { description = \"Non-functional\" }\n[[requirements]]\n"
                 "id = \"REQ-FR-LOGIN\"\ntype = \"FR\"\nrequired_stages = [\"impl\"]\n"
                 "[[requirements]]\nid = \"REQ-NFR-LATENCY\"\ntype = \"NFR\"\n"
                 "required_stages = [\"impl\"]\n");
  project_.write("src/login.rs", "// [impl->REQ-FR-LOGIN]\npub fn login() {}\n");
  const json functional = run_json({"check", "--type", "FR", "--json"}, 0);
  ASSERT_EQ(1U, functional["requirements"].size());
  EXPECT_EQ("FR", functional["requirements"][0]["type"]);
  EXPECT_EQ(json::array(), functional["findings"]);
  EXPECT_EQ("FR", functional["filter"]["type"]);

  // The latency requirement has no tag, so this scope fails, while the FR scope above passed in
  // the same project. A filtered check must not let a gap outside its type change the exit code.
  const json other = run_json({"check", "--type", "NFR", "--json"}, 1);
  ASSERT_EQ(1U, other["requirements"].size());
  EXPECT_EQ("NFR", other["requirements"][0]["type"]);
  EXPECT_EQ(json::parse(R"([{"code": "missing_stage", "requirementId": "REQ-NFR-LATENCY",
                            "stage": "impl", "path": "quillmark.toml", "line": 11,
                            "column": 6, "message": "missing impl evidence"}])"),
            other["findings"]);
}

TEST_F(EndToEnd, GroupFilterReportsItsScope) {
  write_group_project();
  const json report = run_json({"check", "--group", "phase-1", "--json"}, 0);
  EXPECT_EQ(json::array(), report["findings"]);
  EXPECT_EQ(2U, report["requirements"].size());
  EXPECT_EQ(json::parse(R"({"requirementCount": 2, "coveredCount": 2, "findingCount": 0,
                            "filesScanned": 1, "statusCounts": {"covered": 2, "missing": 0,
                            "verified": 0, "failed": 0, "unverified": 0},
                            "notScanned": []})"),
            report["summary"]);
  // The comparison above would also accept 2.0, because nlohmann::json compares integers and
  // floating-point numbers by value. This check makes sure that the number is written as an
  // integer.
  EXPECT_TRUE(report["summary"]["requirementCount"].is_number_integer());
  EXPECT_EQ(json::parse(R"({"groups": ["phase-1"], "ids": [], "type": null, "missing": null,
                            "effectiveIds": ["REQ-A-001", "REQ-B-001"]})"),
            report["filter"]);
  // The same project without the group fails on REQ-C-001, which shows that the success above came
  // from the filter. The next line checks that --json is accepted before the command too and gives
  // an equal report.
  EXPECT_EQ(1, run({"check"}).exit_code);
  EXPECT_EQ(report, run_json({"--json", "check", "--group", "phase-1"}, 0));
}

TEST_F(EndToEnd, IdsFilterAndItsUnionWithAGroupOnList) {
  write_group_project();
  const json checked = run_json({"check", "--ids", "REQ-A-001,REQ-C-001", "--json"}, 1);
  EXPECT_EQ(2U, checked["requirements"].size());
  EXPECT_EQ("missing_stage", checked["findings"][0]["code"]);
  EXPECT_EQ("REQ-C-001", checked["findings"][0]["requirementId"]);

  // The group gives A and B, and --ids adds C, so effectiveIds holds all three. --missing impl
  // then narrows only the listed requirements, down to C. The exit code is 0 although evidence is
  // missing, because list shows requirements and does not judge them.
  const json listed = run_json(
      {"list", "--group", "phase-1", "--ids", "REQ-C-001", "--missing", "impl", "--json"}, 0);
  ASSERT_EQ(1U, listed["requirements"].size());
  EXPECT_EQ("REQ-C-001", listed["requirements"][0]["id"]);
  EXPECT_EQ(json::parse(R"(["REQ-A-001", "REQ-B-001", "REQ-C-001"])"),
            listed["filter"]["effectiveIds"]);
}

// SYS-1 needs no stage itself and is refined by SW-1 with asil B and SW-2 with asil QM; OTHER has
// neither the attribute nor a parent. The test tags only SW-1, so a scope fails exactly when it
// takes in SW-2 or OTHER.
constexpr std::string_view kModelManifest =
    "[scan]\n"
    "roots = [\"src\"]\n"
    "[attributes]\n"
    "asil = { values = [\"QM\", \"B\"] }\n"
    "[[requirements]]\n"
    "id = \"SYS-1\"\n"
    "required_stages = []\n"
    "asil = \"B\"\n"
    "[[requirements]]\n"
    "id = \"SW-1\"\n"
    "required_stages = [\"impl\"]\n"
    "asil = \"B\"\n"
    "refines = [\"SYS-1\"]\n"
    "[[requirements]]\n"
    "id = \"SW-2\"\n"
    "required_stages = [\"impl\"]\n"
    "asil = \"QM\"\n"
    "refines = [\"SYS-1\"]\n"
    "[[requirements]]\n"
    "id = \"OTHER\"\n"
    "required_stages = [\"impl\"]\n";

TEST_F(EndToEnd, WhereAndUnderNarrowTheScopeAndDepthWidensIt) {
  project_.write("quillmark.toml", kModelManifest);
  project_.write("src/sw1.rs", "// [impl->SW-1]\npub fn sw1() {}\n");

  const json where = run_json({"check", "--where", "asil=B", "--json"}, 0);
  EXPECT_EQ(json::parse(R"({"groups": [], "ids": [], "type": null, "where": ["asil=B"],
                            "missing": null, "effectiveIds": ["SYS-1", "SW-1"]})"),
            where["filter"]);
  // The named requirement belongs to its own scope, followed by those that refine it. SW-2 comes
  // in although its asil is QM, and its missing impl makes the run exit with 1.
  const json under = run_json({"check", "--under", "SYS-1", "--json"}, 1);
  EXPECT_EQ(json::parse(R"({"groups": [], "ids": [], "type": null, "under": "SYS-1",
                            "missing": null, "effectiveIds": ["SYS-1", "SW-1", "SW-2"]})"),
            under["filter"]);
  EXPECT_EQ("SW-2", under["findings"][0]["requirementId"]);
  // SYS-1 itself needs nothing; in depth, SW-2 under it lacks its impl.
  EXPECT_EQ(0, run({"check", "--ids", "SYS-1"}).exit_code);
  const json deep = run_json({"check", "--ids", "SYS-1", "--depth", "--json"}, 1);
  EXPECT_EQ(true, deep["filter"]["depth"]);
  EXPECT_EQ(json::parse(R"(["SYS-1", "SW-1", "SW-2"])"), deep["filter"]["effectiveIds"]);
  // --where and --under narrow each other: asil=QM alone and under SYS-1 alone overlap only in
  // SW-2. That differs from --group and --ids, which are joined.
  const json listed = run_json({"list", "--where", "asil=QM", "--under", "SYS-1", "--json"}, 0);
  EXPECT_EQ(json::parse(R"(["SW-2"])"), listed["filter"]["effectiveIds"]);
  EXPECT_EQ(0, run({"trace", "SW-1", "--depth"}).exit_code);
  // The scope line has a fixed order of its own: --depth is given before --under here, but "in
  // depth" is expected last. On failure only the first 2000 characters of the page are printed.
  const auto page = run({"check", "--ids", "SW-2", "--where", "asil=QM", "--depth", "--under",
                         "SYS-1", "--format", "html"});
  EXPECT_NE(std::string::npos,
            page.out.find("Scope: ids SW-2; where asil=QM; under SYS-1; in depth.</p>"))
      << page.out.substr(0, 2000);
  // Without the new options the filter is what it always was.
  EXPECT_EQ(json::parse(R"({"groups": [], "ids": [], "type": null, "missing": null,
                            "effectiveIds": ["SYS-1", "SW-1", "SW-2", "OTHER"]})"),
            run_json({"list", "--json"}, 0)["filter"]);

  struct Row {
    std::vector<std::string> arguments;
    std::string_view message;
  };

  // Not constexpr like the table of manifest errors, because the vectors allocate memory. The rows
  // go from a value without "=" and one with an empty name, through an undeclared name and an
  // undeclared value, to an unknown id for --under.
  const Row kRows[] = {
      {{"check", "--where", "asil"},
       "error: invalid argument: --where \"asil\" is not NAME=VALUE, as in --where asil=B; run "
       "\"quillmark --help\" for usage\n"},
      {{"list", "--where", "=B"},
       "error: invalid argument: --where \"=B\" is not NAME=VALUE, as in --where asil=B; run "
       "\"quillmark --help\" for usage\n"},
      {{"check", "--where", "asl=B"},
       "error: invalid argument: unknown attribute \"asl\"; did you mean \"asil\"?\n"},
      {{"check", "--where", "asil=C"},
       "error: invalid argument: unknown value \"C\" of attribute \"asil\" (values: QM, B)\n"},
      {{"list", "--under", "SYS-01"},
       "error: invalid argument: unknown requirement \"SYS-01\"; did you mean \"SYS-1\"?\n"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.message);
    const auto output = run(row.arguments);
    EXPECT_EQ(2, output.exit_code);
    EXPECT_EQ(row.message, output.err);
  }
}

TEST_F(EndToEnd, UndeclaredGroupOrIdIsAnInvalidArgument) {
  write_group_project();

  struct Row {
    std::vector<std::string> arguments;
    std::string_view message;
  };

  // An unknown name close to a declared one gets a single suggestion, such as REQ-A-001 for
  // REQ-A-01 or REQ-C-001 for its lower-case form. Otherwise the declared names are listed, or
  // "none" if there are none. In the list "REQ-B-001,REQ-A-01" the valid first id must not hide
  // the second.
  const Row kRows[] = {
      {{"check", "--group", "does-not-exist"},
       "error: invalid argument: unknown group \"does-not-exist\" (declared groups: phase-1)\n"},
      {{"list", "--ids", "REQ-NOPE-1"},
       "error: invalid argument: unknown requirement \"REQ-NOPE-1\" (declared requirements: "
       "REQ-A-001, REQ-B-001, REQ-C-001)\n"},
      {{"trace", "REQ-NOPE-1"},
       "error: invalid argument: unknown requirement \"REQ-NOPE-1\" (declared requirements: "
       "REQ-A-001, REQ-B-001, REQ-C-001)\n"},
      {{"list", "--missing", "tests"},
       "error: invalid argument: unknown stage \"tests\" for --missing (stages: doc, impl, unit, "
       "int)\n"},
      {{"check", "--ids", "REQ-B-001,REQ-A-01"},
       "error: invalid argument: unknown requirement \"REQ-A-01\"; did you mean \"REQ-A-001\"?\n"},
      {{"trace", "req-c-001"},
       "error: invalid argument: unknown requirement \"req-c-001\"; did you mean \"REQ-C-001\"?\n"},
      {{"list", "--group", "phase1"},
       "error: invalid argument: unknown group \"phase1\"; did you mean \"phase-1\"?\n"},
      {{"check", "--type", "FR"},
       "error: invalid argument: unknown type \"FR\" (declared types: none)\n"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.message);
    const auto output = run(row.arguments);
    EXPECT_EQ(2, output.exit_code);
    EXPECT_EQ(row.message, output.err);
    EXPECT_EQ(std::string::npos, output.err.find("manifest_error"));
  }
  // auto drops the const, so this is a copy of the first row's arguments that can be extended.
  // With --json the error also appears as a document on standard output, under a kind that scripts
  // can tell apart from manifest_error.
  auto arguments = kRows[0].arguments;
  arguments.push_back("--json");
  const auto output = run(arguments);
  EXPECT_EQ("invalid_argument", json::parse(output.out)["error"]["kind"]);
  EXPECT_EQ(std::string::npos, output.err.find("manifest_error"));
}

TEST_F(EndToEnd, UsageErrorsAreInvalidArguments) {
  // A valid manifest is in place so that a missing one cannot be the error that is reported. The
  // row with an empty --type needs it too, since its message names the declared types.
  write_group_project();

  struct Row {
    std::vector<std::string> arguments;
    std::string_view message;
  };

  // Some rows pin how arguments are split. In "--color never mrege" the value never must not be
  // taken for the command. In "--ids --x --cache_dir=c" the --x is the value of --ids, so the
  // unknown option reported is --cache_dir, without its "=c". A list of only blanks and commas
  // counts as no id, and an empty --type is not the same as leaving it out.
  const Row kRows[] = {
      {{},
       "error: invalid argument: no command given (commands: check, trace ID, list, init, lsp, "
       "merge FILE..., review ID..., diff REV [REV2], export); run \"quillmark --help\" for "
       "usage\n"},
      {{"-C", ".", "--json"},
       "error: invalid argument: no command given (commands: check, trace ID, list, init, lsp, "
       "merge FILE..., review ID..., diff REV [REV2], export); run \"quillmark --help\" for "
       "usage\n"},
      {{"frobnicate"},
       "error: invalid argument: unknown command \"frobnicate\" (commands: check, trace ID, "
       "list, init, lsp, merge FILE..., review ID..., diff REV [REV2], export); run \"quillmark "
       "--help\" for usage\n"},
      {{"chek"}, "error: invalid argument: unknown command \"chek\"; did you mean \"check\"?\n"},
      {{"--color", "never", "mrege", "a.json"},
       "error: invalid argument: unknown command \"mrege\"; did you mean \"merge\"?\n"},
      {{"check", "--frobnicate"},
       "error: invalid argument: unknown option \"--frobnicate\"; run \"quillmark --help\" for "
       "usage\n"},
      {{"check", "--colour", "never"},
       "error: invalid argument: unknown option \"--colour\"; did you mean \"--color\"?\n"},
      {{"--jsn", "check"},
       "error: invalid argument: unknown option \"--jsn\"; did you mean \"--json\"?\n"},
      {{"check", "--ids", "--x", "--cache_dir=c"},
       "error: invalid argument: unknown option \"--cache_dir\"; did you mean \"--cache-dir\"?\n"},
      {{"lsp", "--ids", "REQ-A-001"},
       "error: invalid argument: option \"--ids\" is not one of lsp's; run \"quillmark lsp "
       "--help\" for its options\n"},
      {{"check", "extra"},
       "error: invalid argument: the following argument was not expected: extra; run "
       "\"quillmark --help\" for usage\n"},
      {{"trace"}, "error: invalid argument: ID is required; run \"quillmark --help\" for usage\n"},
      {{"check", "--ids", " , "},
       "error: invalid argument: --ids needs at least one id, as in --ids REQ-A-001,REQ-B-001; "
       "run \"quillmark --help\" for usage\n"},
      {{"check", "--type", ""},
       "error: invalid argument: unknown type \"\" (declared types: none)\n"},
      {{"check", "--format", "xml"},
       "error: invalid argument: unknown --format \"xml\" (forms: text, json, sarif, html, "
       "markdown)\n"},
      {{"check", "--json", "--format", "sarif"},
       "error: invalid argument: --json and --format sarif ask for two forms; give one\n"},
      {{"check", "--group"},
       "error: invalid argument: --group: 1 required NAME missing; run \"quillmark --help\" for "
       "usage\n"},
      // A link that runs a script on a reader's click, one a browser reads as such once it
      // drops the blanks and the tab, and one that opens a page of its own.
      {{"check", "--format", "html", "--link-base", "javascript:alert(1)//"},
       "error: invalid argument: --link-base \"javascript:alert(1)//\" is neither an http or "
       "https address nor a relative path (as in --link-base https://host/org/repo/blob/COMMIT/ "
       "or --link-base ../src/)\n"},
      {{"check", "--format", "html", "--link-base", "  java\tscript:alert(1)//"},
       "error: invalid argument: --link-base \"  java\\tscript:alert(1)//\" is neither an http "
       "or https address nor a relative path (as in --link-base "
       "https://host/org/repo/blob/COMMIT/ or --link-base ../src/)\n"},
      {{"check", "--format", "html", "--link-base", "data:text/html,<script>alert(1)</script>"},
       "error: invalid argument: --link-base \"data:text/html,<script>alert(1)</script>\" is "
       "neither an http or https address nor a relative path (as in --link-base "
       "https://host/org/repo/blob/COMMIT/ or --link-base ../src/)\n"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.message);
    const auto output = run(row.arguments);
    EXPECT_EQ(2, output.exit_code);
    EXPECT_EQ(row.message, output.err);
  }
}

TEST_F(EndToEnd, TextReportShowsCoverageAndPointsAtWhatToFix) {
  write_group_project();
  // The first tag starts in column 4 and is 15 characters long, so the second starts in column 20,
  // as the report says. REQ-C-01 is close enough to REQ-C-001 for a suggestion, REQ-Z-9 is not.
  // These three findings and the missing impl of REQ-C-001 make the four in the last line.
  project_.write("src/extra.rs", "// [impl->REQ-Z-9] [unit -> later]\n// [int->REQ-C-01]\n");
  const auto output = run({"check"});
  EXPECT_EQ(1, output.exit_code);
  EXPECT_EQ(
      "REQ-A-001  covered  impl:1\n"
      "REQ-B-001  covered  impl:1\n"
      "REQ-C-001  missing  impl:0\n"
      "quillmark.toml:10:6: error: REQ-C-001: missing impl evidence (add a [impl->REQ-C-001] tag "
      "in a comment of the code that implements it)\n"
      "src/extra.rs:1:4: error: tag [impl->REQ-Z-9] names an undeclared requirement\n"
      "src/extra.rs:1:20: error: malformed tag \"[unit -> later]\": no blanks are allowed "
      "around \"->\" (write tags as [stage->ID], stage one of doc, impl, unit, int)\n"
      "src/extra.rs:2:4: error: tag [int->REQ-C-01] names an undeclared requirement (did you "
      "mean \"REQ-C-001\"?)\n"
      "3 requirements, 2 covered, 4 findings, 2 files scanned\n",
      output.out);
  // Findings are the result of a check and belong to standard output; standard error stays empty
  // even though the exit code is 1.
  EXPECT_EQ("", output.err);
}

TEST_F(EndToEnd, HtmlEvidenceLinksAreRelativeOrUnderTheLinkBase) {
  write_group_project();
  // Covers REQ-C-001, so the page is written with exit code 0, and brings a blank into a path. The
  // blank must be %20 in the link's target but stay a blank in the visible text.
  project_.write("src/my file.rs", "// [impl->REQ-C-001]\n");
  const auto relative = run({"check", "--format", "html"});
  EXPECT_EQ(0, relative.exit_code) << relative.err;
  EXPECT_NE(std::string::npos,
            relative.out.find("<a href=\"src/my%20file.rs\">src/my file.rs:1</a>"));
  // With a link base the target gains a line fragment, #L4 for the tag of REQ-B-001, which the
  // plain relative link above does not have. The base ends in a slash and the path follows it
  // directly. A relative base such as ../browse/ below gets the fragment too.
  const auto linked =
      run({"check", "--format", "html", "--link-base", "https://host/org/repo/blob/abc/"});
  EXPECT_NE(std::string::npos,
            linked.out.find("<a href=\"https://host/org/repo/blob/abc/src/done.rs#L4\">"));
  const auto beside = run({"check", "--format", "html", "--link-base", "../browse/"});
  EXPECT_EQ(0, beside.exit_code) << beside.err;
  EXPECT_NE(std::string::npos, beside.out.find("<a href=\"../browse/src/done.rs#L4\">"));
}

TEST_F(EndToEnd, TraceTextListsEachPieceOfEvidence) {
  write_group_project();
  project_.write("src/more.rs", "// [impl->REQ-A-001]\n// [unit->REQ-A-001]\n");
  const auto output = run({"trace", "REQ-A-001"});
  EXPECT_EQ(0, output.exit_code);
  // Each piece of evidence has a row of its own, and a stage without evidence still gets one that
  // says none. Evidence for the optional unit stage is listed as well. The untagged REQ-C-001 does
  // not matter, since trace judges only the id it was given.
  EXPECT_EQ(
      "REQ-A-001\n"
      "  doc   optional  none\n"
      "  impl  required  src/done.rs:1\n"
      "  impl  required  src/more.rs:1\n"
      "  unit  optional  src/more.rs:2\n"
      "  int   optional  none\n"
      "REQ-A-001: covered, 0 findings, 2 files scanned\n",
      output.out);
}

TEST_F(EndToEnd, FileFindingsInJsonCarryPathAndLine) {
  write_group_project();
  project_.write("src/extra.rs", "\n// [impl->REQ-Z-9]\n// [impl -> add the tag here]\n");
  // The target is relative to the link's own directory and is never created, so opening the link
  // fails. The .rs ending makes it a file the scan wants to read, and it has to be reported
  // instead of passed over.
  std::filesystem::create_symlink("gone.rs", project_.path() / "src" / "dangling.rs");
  const json report = run_json({"check", "--json"}, 1);
  const json& findings = report["findings"];
  ASSERT_EQ(4U, findings.size()) << findings.dump(2);
  EXPECT_EQ("missing_stage", findings[0]["code"]);
  // The finding has no stage, line or column at all, while requirementId is present as null.
  // Comparing whole objects tells an absent field from a null one. After the missing stage, the
  // findings follow the order of their paths, dangling.rs before extra.rs.
  const json unreadable = {
      {"code", "unreadable_path"},
      {"requirementId", nullptr},
      {"path", "src/dangling.rs"},
      {"message",
       "cannot read: broken link: No such file or directory (its tags, if any, are not "
       "counted)"}};
  EXPECT_EQ(unreadable, findings[1]);
  const json unknown = {{"code", "unknown_requirement"},
                        {"requirementId", "REQ-Z-9"},
                        {"stage", "impl"},
                        {"path", "src/extra.rs"},
                        {"line", 2},
                        {"column", 4},
                        {"message", "tag [impl->REQ-Z-9] names an undeclared requirement"}};
  EXPECT_EQ(unknown, findings[2]);
  EXPECT_EQ("malformed_tag", findings[3]["code"]);
  EXPECT_EQ(3, findings[3]["line"]);

  // A scoped run judges only its scope: an undeclared id belongs to none.
  const json scoped = run_json({"check", "--group", "phase-1", "--json"}, 1);
  // The missing REQ-C-001 and the undeclared REQ-Z-9 drop out of the scope. The other two stay and
  // keep the exit code at 1: an unreadable file may hold tags of the group, and a malformed tag
  // names no id to sort it by.
  ASSERT_EQ(2U, scoped["findings"].size());
  EXPECT_EQ("unreadable_path", scoped["findings"][0]["code"]);
  EXPECT_EQ("malformed_tag", scoped["findings"][1]["code"]);
}

TEST_F(EndToEnd, AnUndeclaredTagRepeatedOnItsLineIsOneFinding) {
  write_group_project();
  // The undeclared tag stands in columns 3 and 31, and the one finding must point at the first.
  // The declared tag between them still has to count as evidence.
  project_.write("src/twice.sh", "# [impl->X] [impl->REQ-C-001] [impl->X]\n");
  const json report = run_json({"check", "--json"}, 1);
  const json& findings = report["findings"];
  ASSERT_EQ(1U, findings.size()) << findings.dump(2);
  EXPECT_EQ("unknown_requirement", findings[0]["code"]);
  EXPECT_EQ(3, findings[0]["column"]);
  EXPECT_EQ(std::vector<std::string>{"src/twice.sh"},
            paths_of(report["requirements"][2]["stages"]["impl"]["evidence"]));
}

TEST_F(EndToEnd, UnreadableFileIsNeverSkippedInSilence) {
  write_group_project();
  project_.write("src/secret.rs", "// [impl->REQ-C-001]\n");
  project_.open_to_everyone();
  // Comes last of the steps that prepare the file: with no permission bits left it could not be
  // written any more by an ordinary owner, and opening the project to everyone afterwards might
  // give the bits back.
  std::filesystem::permissions(project_.path() / "src" / "secret.rs", std::filesystem::perms::none);
  // Root reads every file: the tool runs as a user whom the permission bits bind.
  const auto identity = tool_test::unprivileged_identity();
  if (identity) {
    tool_test::hand_project_to(project_.path(), *identity);
  }
  tool_test::ChildOutput output;
  try {
    // Calls run_child directly because run has no way to pass an identity. Only
    // IdentityUnavailable leads to a skipped test; another exception still fails it.
    output = tool_test::run_child(QUILLMARK_PATH, {"check", "--json"}, project_.path(), identity);
  } catch (const tool_test::IdentityUnavailable& error) {
    GTEST_SKIP() << "root reads every file, and " << error.what();
  }
  EXPECT_EQ(1, output.exit_code) << "stderr=" << output.err;
  const json report = json::parse(output.out);
  // The second finding, because the first is the missing impl of REQ-C-001, whose only tag is in
  // the file that could not be read.
  EXPECT_EQ("unreadable_path", report["findings"][1]["code"]);
  EXPECT_EQ("src/secret.rs", report["findings"][1]["path"]);
  EXPECT_EQ("cannot read: Permission denied (its tags, if any, are not counted)",
            report["findings"][1]["message"]);
}

TEST_F(EndToEnd, DefaultRootIsTheProjectAndLinkLoopsEnd) {
  project_.write("quillmark.toml",
                 "[[requirements]]\nid = \"R-1\"\nrequired_stages = [\"impl\", \"unit\"]\n");
  project_.write("a/b/x.rs", "// [impl->R-1]\n");
  project_.write("t/y.py", "# [unit->R-1]\n");
  // The length keeps what follows the NUL byte: 14 characters of comment, the NUL and the 6 of
  // "binary" make 21. The file has a source ending and a well-formed tag, but as a binary file it
  // must not become unit evidence.
  project_.write("t/blob.rs", std::string("// [unit->R-1]\0binary", 21));
  // The default root is the whole project, so this hook would be a second piece of impl evidence
  // if .git were scanned.
  project_.write(".git/hooks/z.sh", "# [impl->R-1]\n");
  // Points from a/b back to a, so following it would lead through a/b/up/b/up without end and find
  // x.rs again each time. The next link leads out to the whole file system. The run must finish,
  // report neither link as a finding and list each tagged file once.
  std::filesystem::create_directory_symlink("..", project_.path() / "a" / "b" / "up");
  std::filesystem::create_directory_symlink("/", project_.path() / "t" / "outside");
  const json report = run_json({"check", "--json"}, 0);
  const json& stages = report["requirements"][0]["stages"];
  EXPECT_EQ(std::vector<std::string>{"a/b/x.rs"}, paths_of(stages["impl"]["evidence"]));
  EXPECT_EQ(std::vector<std::string>{"t/y.py"}, paths_of(stages["unit"]["evidence"]));
}

TEST_F(EndToEnd, HelpAndVersionExitZero) {
  // No manifest has been written, so help and version have to work outside a project, where check
  // exits with 3. The text is expected on standard output, since only that stream is searched.
  const auto help = run({"--help"});
  EXPECT_EQ(0, help.exit_code);
  for (const char* word : {"check", "trace", "list", "c_like", "markdown", "tla", "Exit status"}) {
    EXPECT_NE(std::string::npos, help.out.find(word)) << word;
  }
  EXPECT_EQ(0, run({"check", "--help"}).exit_code);
  const auto version = run({"--version"});
  EXPECT_EQ(0, version.exit_code);
  EXPECT_EQ("quillmark 0.1.0\n", version.out);
}

}  // namespace
