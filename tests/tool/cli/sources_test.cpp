// Requirements another tool keeps, read from the ReqIF and needs.json files [[sources]] names,
// traced with those of the manifest: the built executable run in small projects.
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/tool/interchange/interchange_files.h"
#include "tests/tool/report_reading.h"
#include "tests/tool/scratch.h"
#include "tests/tool/spawn.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The value comes first in the XML, the definition second, the reverse of the parameters. Nothing
// is escaped: a quote, an ampersand or a "<" in the value would break the file, while the ">" of a
// tag such as "[doc->SYS-001]" is allowed in an attribute.
std::string string_value(std::string_view definition, std::string_view value) {
  return fmt::format(
      "<ATTRIBUTE-VALUE-STRING THE-VALUE=\"{}\"><DEFINITION><ATTRIBUTE-DEFINITION-STRING-REF>{}"
      "</ATTRIBUTE-DEFINITION-STRING-REF></DEFINITION></ATTRIBUTE-VALUE-STRING>",
      value, definition);
}

// A system requirement as a tool of system requirements exports it: its id, its title, its
// statement in XHTML and its ASIL, an enumeration.
std::string spec_object(std::string_view identifier, std::string_view id, std::string_view title,
                        std::string_view asil) {
  // The title is used twice, as the name and inside the statement, where escaped angle brackets
  // stand around it: "Brake" gives the text "The system shall <Brake>." The line breaks spread an
  // object over three lines, with its IDENTIFIER on the first, so each object has a line of its
  // own for the tests to expect. asil has to be QM or B, the two values reqif_file defines.
  return fmt::format(
      "<SPEC-OBJECT IDENTIFIER=\"{}\"><TYPE><SPEC-OBJECT-TYPE-REF>t-sys</SPEC-OBJECT-TYPE-REF>"
      "</TYPE><VALUES>\n{}{}"
      "<ATTRIBUTE-VALUE-XHTML><DEFINITION><ATTRIBUTE-DEFINITION-XHTML-REF>d-text"
      "</ATTRIBUTE-DEFINITION-XHTML-REF></DEFINITION><THE-VALUE><xhtml:div><xhtml:p>The system "
      "shall &lt;{}&gt;.</xhtml:p><xhtml:p>Always.</xhtml:p></xhtml:div></THE-VALUE>"
      "</ATTRIBUTE-VALUE-XHTML>"
      "<ATTRIBUTE-VALUE-ENUMERATION><DEFINITION><ATTRIBUTE-DEFINITION-ENUMERATION-REF>d-asil"
      "</ATTRIBUTE-DEFINITION-ENUMERATION-REF></DEFINITION><VALUES><ENUM-VALUE-REF>asil-{}"
      "</ENUM-VALUE-REF></VALUES></ATTRIBUTE-VALUE-ENUMERATION>\n"
      "</VALUES></SPEC-OBJECT>\n",
      identifier, string_value("d-id", id), string_value("d-name", title), title, asil);
}

// Source and target are the IDENTIFIERs of objects, such as "o-2", not the ids of requirements.
// For the type rt-refines the source is the child and the target its parent.
std::string spec_relation(std::string_view identifier, std::string_view type,
                          std::string_view source, std::string_view target) {
  return fmt::format(
      "<SPEC-RELATION IDENTIFIER=\"{}\"><TYPE><SPEC-RELATION-TYPE-REF>{}</SPEC-RELATION-TYPE-REF>"
      "</TYPE><SOURCE><SPEC-OBJECT-REF>{}</SPEC-OBJECT-REF></SOURCE><TARGET><SPEC-OBJECT-REF>{}"
      "</SPEC-OBJECT-REF></TARGET></SPEC-RELATION>\n",
      identifier, type, source, target);
}

// A ReqIF file of system requirements holding `objects` and `relations`.
std::string reqif_file(std::string_view objects, std::string_view relations = "") {
  // Supplies the definitions that spec_object and spec_relation refer to: the object type t-sys,
  // the attributes d-id, d-name, d-text and d-asil, and the two relation types. An identifier
  // changed here has to change there too. The LONG-NAMEs matter as well: the tests expect
  // ReqIF.ForeignID as the id, ReqIF.Name as the title and "Safety Level" as the attribute
  // safety_level. The raw string is a fmt format, so a literal brace added to it would have to be
  // doubled.
  return fmt::format(
      R"(<?xml version="1.0" encoding="UTF-8"?>
<REQ-IF xmlns="http://www.omg.org/spec/ReqIF/20110401/reqif.xsd" xmlns:xhtml="http://www.w3.org/1999/xhtml">
<CORE-CONTENT><REQ-IF-CONTENT>
<DATATYPES>
<DATATYPE-DEFINITION-STRING IDENTIFIER="dt-string" LONG-NAME="String" MAX-LENGTH="1000"/>
<DATATYPE-DEFINITION-XHTML IDENTIFIER="dt-xhtml" LONG-NAME="XHTML"/>
<DATATYPE-DEFINITION-ENUMERATION IDENTIFIER="dt-asil" LONG-NAME="ASIL"><SPECIFIED-VALUES>
<ENUM-VALUE IDENTIFIER="asil-QM" LONG-NAME="QM"><PROPERTIES><EMBEDDED-VALUE KEY="0" OTHER-CONTENT=""/></PROPERTIES></ENUM-VALUE>
<ENUM-VALUE IDENTIFIER="asil-B" LONG-NAME="B"><PROPERTIES><EMBEDDED-VALUE KEY="2" OTHER-CONTENT=""/></PROPERTIES></ENUM-VALUE>
</SPECIFIED-VALUES></DATATYPE-DEFINITION-ENUMERATION>
</DATATYPES>
<SPEC-TYPES>
<SPEC-OBJECT-TYPE IDENTIFIER="t-sys" LONG-NAME="System Requirement"><SPEC-ATTRIBUTES>
<ATTRIBUTE-DEFINITION-STRING IDENTIFIER="d-id" LONG-NAME="ReqIF.ForeignID"><TYPE><DATATYPE-DEFINITION-STRING-REF>dt-string</DATATYPE-DEFINITION-STRING-REF></TYPE></ATTRIBUTE-DEFINITION-STRING>
<ATTRIBUTE-DEFINITION-STRING IDENTIFIER="d-name" LONG-NAME="ReqIF.Name"><TYPE><DATATYPE-DEFINITION-STRING-REF>dt-string</DATATYPE-DEFINITION-STRING-REF></TYPE></ATTRIBUTE-DEFINITION-STRING>
<ATTRIBUTE-DEFINITION-XHTML IDENTIFIER="d-text" LONG-NAME="ReqIF.Text"><TYPE><DATATYPE-DEFINITION-XHTML-REF>dt-xhtml</DATATYPE-DEFINITION-XHTML-REF></TYPE></ATTRIBUTE-DEFINITION-XHTML>
<ATTRIBUTE-DEFINITION-ENUMERATION IDENTIFIER="d-asil" LONG-NAME="Safety Level" MULTI-VALUED="false"><TYPE><DATATYPE-DEFINITION-ENUMERATION-REF>dt-asil</DATATYPE-DEFINITION-ENUMERATION-REF></TYPE></ATTRIBUTE-DEFINITION-ENUMERATION>
</SPEC-ATTRIBUTES></SPEC-OBJECT-TYPE>
<SPEC-RELATION-TYPE IDENTIFIER="rt-refines" LONG-NAME="Refines"/>
<SPEC-RELATION-TYPE IDENTIFIER="rt-conflicts" LONG-NAME="Conflicts With"/>
</SPEC-TYPES>
<SPEC-OBJECTS>
{}</SPEC-OBJECTS>
<SPEC-RELATIONS>
{}</SPEC-RELATIONS>
</REQ-IF-CONTENT></CORE-CONTENT></REQ-IF>
)",
      objects, relations);
}

// The 1-based line of the first line of `text` that holds `needle`.
std::size_t line_of(std::string_view text, std::string_view needle) {
  const auto at = text.find(needle);
  return at == std::string_view::npos
             ? 0
             : static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, '\n')) + 1;
}

// SYS-001 and SYS-002 from the ReqIF file, SYS-002 refining SYS-001 and conflicting with it,
// and the object "BAD ID", whose id no tag could name.
const std::string kSystem = reqif_file(spec_object("o-1", "SYS-001", "Brake", "B") +
                                           spec_object("o-2", "SYS-002", "Brake hard", "QM") +
                                           spec_object("o-3", "BAD ID", "Unnamed", "QM"),
                                       spec_relation("r-1", "rt-refines", "o-2", "o-1") +
                                           spec_relation("r-2", "rt-conflicts", "o-2", "o-1"));

constexpr std::string_view kLevels =
    "[scan]\n"
    "roots = [\"src\", \"docs\"]\n"
    "[types]\n"
    "SYS = { description = \"system\", refined_by = [\"SW\"] }\n"
    "SW = { description = \"software\", refines = [\"SYS\"] }\n"
    "[[sources]]\n"
    "path = \"reqs/*.reqif\"\n"
    "format = \"reqif\"\n"
    "type = \"SYS\"\n"
    "required_stages = [\"doc\"]\n"
    "[[requirements]]\n"
    "id = \"SW-001\"\n"
    "type = \"SW\"\n"
    "required_stages = [\"impl\"]\n"
    "refines = [\"SYS-001\"]\n"
    "[[groups]]\n"
    "name = \"braking\"\n"
    "requirements = [\"SYS-001\", \"SW-001\"]\n";

// Each test gets a fixture, and so a project directory, of its own. Runs within one test may share
// a cache, as run does not switch it off; a test that must not depend on it passes --no-cache.
class Sources : public testing::Test {
 protected:
  tool_test::ChildOutput run(const std::vector<std::string>& arguments) const {
    return tool_test::run_child(QUILLMARK_PATH, arguments, project_.path());
  }

  // A wrong exit status is reported with both outputs but does not end the test, since a function
  // that returns a value cannot use ASSERT. Output that is not JSON makes the parser throw, which
  // fails the test.
  json run_json(const std::vector<std::string>& arguments, int status) const {
    const auto output = run(arguments);
    EXPECT_EQ(status, output.exit_code) << "stdout=" << output.out << " stderr=" << output.err;
    return json::parse(output.out);
  }

  // The levels project: SW-001 in the manifest refines SYS-001 of the ReqIF file; SYS-001 is
  // documented, SYS-002 is not and nothing refines it.
  void write_levels() const {
    // Three paths have to fit kLevels: the export its pattern, the two tagged files its roots.
    // With these files SYS-002 lacks both a doc tag and a child of type SW, which is where the
    // findings in the tests below come from.
    project_.write("quillmark.toml", kLevels);
    project_.write("reqs/system.reqif", kSystem);
    project_.write("src/brake.rs", "// [impl->SW-001]\nfn brake() {}\n");
    project_.write("docs/brake.md", "Braking [doc->SYS-001].\n");
  }

  // The error of a run that refuses its manifest.
  std::string manifest_error() const {
    // A refused manifest exits with 3, apart from the 1 of a check that ran and found gaps.
    const auto output = run({"check"});
    EXPECT_EQ(3, output.exit_code) << output.out << output.err;
    return output.err;
  }

  tool_test::ScratchDir project_;
};

// Returns a copy, so a caller may pass a report that lives only for the call, as the shard test
// does. An id that is missing fails the test and gives a null value, on which a later at() throws.
json requirement(const json& report, std::string_view id) {
  for (const json& entry : report.at("requirements")) {
    if (entry.at("id") == id) {
      return entry;
    }
  }
  ADD_FAILURE() << "no requirement " << id;
  return {};
}

TEST_F(Sources, ImportedRequirementsAreTracedInDepthAtTheirLinesOfTheReqifFile) {
  write_levels();
  const std::size_t sys1 = line_of(kSystem, "IDENTIFIER=\"o-1\"");
  const std::size_t sys2 = line_of(kSystem, "IDENTIFIER=\"o-2\"");
  // SYS-001 has its doc tag and SW-001 below it, so both findings belong to SYS-002, at the line
  // where its object starts in the export.
  const json report = run_json({"check", "--json", "--depth"}, 1);
  EXPECT_EQ((std::vector<std::string>{fmt::format("missing_stage reqs/system.reqif:{}", sys2),
                                      fmt::format("missing_child reqs/system.reqif:{}", sys2)}),
            tool_test::places(report.at("findings")));

  const json sys = requirement(report, "SYS-001");
  EXPECT_EQ("reqs/system.reqif", sys.at("path"));
  EXPECT_EQ(sys1, sys.at("line"));
  EXPECT_EQ("Brake", sys.at("title"));
  EXPECT_EQ("SYS", sys.at("type"));
  // The escaped brackets are decoded, and each XHTML paragraph becomes a line.
  EXPECT_EQ("The system shall <Brake>.\nAlways.", sys.at("text"));
  // Key and value come from the LONG-NAMEs: "Safety Level" turns into safety_level, and the value
  // is "B", not its identifier asil-B.
  EXPECT_EQ(json::parse(R"({"safety_level": "B"})"), sys.at("attributes"));
  // Children from the manifest and from the export end up in one list: SW-001 by its refines
  // entry, SYS-002 by the relation r-1.
  EXPECT_EQ(json::parse(R"(["SW-001", "SYS-002"])"), sys.at("refinedBy"));
  // SYS-001 counts as covered although SYS-002, which refines it too, has findings of its own.
  EXPECT_EQ(true, sys.at("covered"));

  const json sys2_json = requirement(report, "SYS-002");
  EXPECT_EQ(json::parse(R"(["SYS-001"])"), sys2_json.at("refines"));
  // A relation of another type than Refines does not make a parent: it is kept under its LONG-NAME
  // beside the refines list.
  EXPECT_EQ(json::parse(R"([{"relation": "Conflicts With", "id": "SYS-001"}])"),
            sys2_json.at("related"));

  const json sw = requirement(report, "SW-001");
  EXPECT_EQ("quillmark.toml", sw.at("path"));
  // The line of the id key in kLevels, not of the table header above it.
  EXPECT_EQ(12, sw.at("line"));
  EXPECT_EQ(json::parse(R"(["SYS-001"])"), sw.at("refines"));
}

// Shards of a check of imported requirements merge into the report of one run: the places
// of the requirements among it.
TEST_F(Sources, ShardsMergeIntoTheReportOfOneRun) {
  write_levels();
  // The shard reports go to a directory outside the project, so the later run over the whole
  // project cannot come across them.
  const tool_test::ScratchDir reports;
  std::vector<std::string> merge = {"merge", "--json"};
  for (int shard = 1; shard <= 2; ++shard) {
    const fs::path report = reports.path() / fmt::format("{}.json", shard);
    // The stream is a temporary, closed at the end of the statement, so each report is complete on
    // disk before merge reads it.
    std::ofstream(report)
        << run({"check", "--json", "--no-cache", "--shard", fmt::format("{}/2", shard)}).out;
    merge.push_back(report.string());
  }
  const auto merged = run(merge);
  const auto whole = run({"check", "--json", "--no-cache"});
  EXPECT_EQ(whole.exit_code, merged.exit_code) << merged.err;
  // Compared as text, so the order of entries and the layout have to agree too, not only the
  // content.
  EXPECT_EQ(whole.out, merged.out);
  EXPECT_EQ("reqs/system.reqif", requirement(json::parse(merged.out), "SYS-001").at("path"));
}

TEST_F(Sources, SarifPointsAtTheReqifFile) {
  write_levels();
  const auto output = run({"check", "--format", "sarif"});
  ASSERT_EQ(1, output.exit_code) << output.err;
  const json sarif = json::parse(output.out);
  // The findings of this project are at SYS-002, so the first result has the expected place
  // whichever finding it is.
  const json& result = sarif.at("runs").at(0).at("results").at(0);
  const json& location = result.at("locations").at(0).at("physicalLocation");
  EXPECT_EQ("reqs/system.reqif", location.at("artifactLocation").at("uri"));
  EXPECT_EQ(line_of(kSystem, "IDENTIFIER=\"o-2\""), location.at("region").at("startLine"));
}

TEST_F(Sources, WarningsGoToStandardErrorAndTheTextReportsNotes) {
  write_levels();
  const auto output = run({"check"});
  EXPECT_EQ(1, output.exit_code);
  // The third object has a blank in its id. It is skipped, not refused, and the rest of the file
  // is still used.
  const std::size_t bad = line_of(kSystem, "IDENTIFIER=\"o-3\"");
  const std::string warning = fmt::format(
      "reqs/system.reqif:{}: warning: \"o-3\": spec-object skipped: its id \"BAD ID\" may only "
      "hold letters, digits, '-', '_' and '.'\n",
      bad);
  // The whole of standard error is compared: one warning and nothing else. The text report on
  // standard output repeats it as a note.
  EXPECT_EQ(warning, output.err);
  EXPECT_NE(
      std::string::npos,
      output.out.find(fmt::format("note: reqs/system.reqif:{}: \"o-3\": spec-object skipped", bad)))
      << output.out;
}

TEST_F(Sources, TraceShowsTheStatementTheOtherLinksAndTheFile) {
  write_levels();
  const auto output = run({"trace", "SYS-002"});
  EXPECT_EQ(1, output.exit_code) << output.err;
  // Each part is a piece of the output with its indentation, so a heading and the lines below it
  // must follow one another directly. The explicit std::string keeps the list to one element type,
  // that of the formatted last part.
  for (const std::string& part :
       {std::string("  text:\n    The system shall <Brake hard>.\n    Always.\n"),
        std::string("  attributes:\n    safety_level: QM\n"),
        std::string("  related:\n    Conflicts With SYS-001\n"),
        fmt::format("  from: reqs/system.reqif:{}\n", line_of(kSystem, "IDENTIFIER=\"o-2\""))}) {
    EXPECT_NE(std::string::npos, output.out.find(part)) << part << "\nin:\n" << output.out;
  }
}

TEST_F(Sources, ASourceFileIsAnInputOfEveryRunNeverEvidence) {
  write_levels();
  // Fills the cache with a result that has findings, which a stale answer would repeat in the
  // second run.
  EXPECT_EQ(1, run({"check"}).exit_code);
  // A tag in the export is no evidence; the cache of the first run must not hide the change.
  project_.write("reqs/system.reqif",
                 reqif_file(spec_object("o-1", "SYS-001", "Brake [doc->SYS-001]", "B")));
  // The new export has no SYS-002, so the findings go with it. SYS-001 is still documented by
  // docs/brake.md and has SW-001 as its child, which is why the exit status is 0.
  const json report = run_json({"check", "--json", "--depth"}, 0);
  EXPECT_EQ(json::array(), report.at("findings"));
  EXPECT_EQ(json::array(), report.at("summary").at("notScanned"));
}

// A change to the manifest alone can take away the only child of a requirement of the export:
// the missing child it brings is at the export's line, in a file the change left alone.
TEST_F(Sources, ChangedSinceKeepsAMissingChildThatAChangeToTheManifestBrings) {
  // Name and address are passed on the command line, so a commit works on a machine without any
  // git configuration. A failing ASSERT leaves only the lambda: the test goes on but is marked as
  // failed.
  const auto git = [&](std::vector<std::string> arguments) {
    std::vector<std::string> words = {"-c", "user.name=t", "-c", "user.email=t@example.com"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const auto output = tool_test::run_child("/usr/bin/git", words, project_.path());
    ASSERT_EQ(0, output.exit_code) << output.err;
  };
  git({"init", "-q", "."});
  write_levels();
  // Documents both requirements, so that only a missing child can still give a finding.
  project_.write("docs/brake.md", "Braking [doc->SYS-001] [doc->SYS-002].\n");
  std::string manifest(kLevels);
  // Gives SYS-002 a child in the first commit, which makes the check before the change pass.
  manifest +=
      "[[requirements]]\nid = \"SW-002\"\ntype = \"SW\"\nrequired_stages = []\n"
      "refines = [\"SYS-002\"]\n";
  project_.write("quillmark.toml", manifest);
  git({"add", "-A"});
  git({"commit", "-q", "-m", "one"});
  EXPECT_EQ(0, run({"check"}).exit_code);
  // The last "SYS-002" in the manifest is the parent of SW-002. The new id has the same seven
  // characters, so SW-002 moves under SYS-001 and SYS-002 is left without a child.
  project_.write("quillmark.toml", manifest.replace(manifest.rfind("SYS-002"), 7, "SYS-001"));
  git({"commit", "-q", "-am", "two"});
  // Only quillmark.toml differs from the first commit. Keeping just the findings located in
  // changed files would lose this one, whose place is in the export.
  const json report = run_json({"check", "--json", "--changed-since", "HEAD~1"}, 1);
  EXPECT_EQ(std::vector<std::string>{fmt::format("missing_child reqs/system.reqif:{}",
                                                 line_of(kSystem, "IDENTIFIER=\"o-2\""))},
            tool_test::places(report.at("findings")));
}

// A place in the manifest is line and column, both from 1. In the first three lines of most rows
// the path value opens at 2:8, behind the seven characters of "path = ". A place in the export has
// a line only.
TEST_F(Sources, ManifestErrorsNameTheFileAndLine) {
  struct Row {
    std::string_view what;
    std::string manifest;
    std::string reqif;
    std::string error;
  };

  const std::string source = "[[sources]]\npath = \"reqs/system.reqif\"\nformat = \"reqif\"\n";
  const std::string one = reqif_file(spec_object("o-1", "SYS-001", "Brake", "B"));
  // Taken from the generated file, so the row about the id declared twice does not depend on the
  // length of the template.
  const std::size_t line = line_of(one, "IDENTIFIER=\"o-1\"");
  // In the row about attribute values the error lists both QM and B, although the only object in
  // the file uses B: the allowed values come from the enumeration's definition, not from those in
  // use.
  const Row rows[] = {
      {"an id of the manifest",
       source + "[[requirements]]\nid = \"SYS-001\"\nrequired_stages = []\n", one,
       fmt::format("error: manifest_error: reqs/system.reqif:{}: requirement id \"SYS-001\" is "
                   "declared twice: here and at quillmark.toml:5\n",
                   line)},
      {"an attribute of other values",
       source + "[attributes]\nsafety_level = { values = [\"A\", \"B\"] }\n", one,
       "error: manifest_error: quillmark.toml:2:8: attribute \"safety_level\" of "
       "\"reqs/system.reqif\" allows \"QM\", \"B\", where it is declared to allow \"A\", \"B\" "
       "(declare it with the values of the source)\n"},
      {"a parent no one declares",
       source + "[[requirements]]\nid = \"SW-1\"\nrequired_stages = []\nrefines = [\"SYS-01\"]\n",
       one,
       "error: manifest_error: quillmark.toml:7:12: requirement \"SW-1\" refines undeclared "
       "requirement \"SYS-01\"; did you mean \"SYS-001\"?\n"},
      {"a file that is not XML", source, "not xml at all",
       "error: manifest_error: reqs/system.reqif:1: invalid XML: No document element found (a "
       "file of [[sources]] at quillmark.toml:2:8)\n"},
      {"a path that matches nothing", "[[sources]]\npath = \"reqs/*.reqifz\"\nformat = \"reqif\"\n",
       one,
       "error: manifest_error: quillmark.toml:2:8: [[sources]] path \"reqs/*.reqifz\" matches no "
       "file\n"},
      {"an unknown format", "[[sources]]\npath = \"reqs/system.reqif\"\nformat = \"doors\"\n", one,
       "error: manifest_error: quillmark.toml:3:10: unknown source format \"doors\" (formats: "
       "reqif, needs-json)\n"},
      {"a field named like a requirement's own key", source + "fields = [\"asil\", \"title\"]\n",
       one,
       "error: manifest_error: quillmark.toml:4:19: \"fields\" of a [[sources]] entry names "
       "\"title\", which cannot be an attribute (it is a requirement's own key)\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // All rows share one project, so both files are written anew each time; otherwise the broken
    // XML of one row would reach the next.
    project_.write("quillmark.toml", row.manifest);
    project_.write("reqs/system.reqif", row.reqif);
    EXPECT_EQ(row.error, manifest_error());
  }
}

TEST_F(Sources, AnIdInTwoSourcesNamesBothFiles) {
  // The pattern matches both files. They are read in the order of their names, so the clash is
  // reported in b.reqif and points back to a.reqif. With the same content in both, one line number
  // serves for the two places.
  project_.write("quillmark.toml", "[[sources]]\npath = \"reqs/*.reqif\"\nformat = \"reqif\"\n");
  const std::string file = reqif_file(spec_object("o-1", "SYS-001", "Brake", "B"));
  const std::size_t line = line_of(file, "IDENTIFIER=\"o-1\"");
  project_.write("reqs/a.reqif", file);
  project_.write("reqs/b.reqif", file);
  EXPECT_EQ(fmt::format("error: manifest_error: reqs/b.reqif:{0}: requirement id \"SYS-001\" is "
                        "declared twice: here and at reqs/a.reqif:{0}\n",
                        line),
            manifest_error());
}

// Written as a real checkout might hold it: the export beside the project, reached by a link.
TEST_F(Sources, ASourceOutsideTheProjectIsRefused) {
  const tool_test::ScratchDir outside;
  outside.write("system.reqif", kSystem);
  project_.write("quillmark.toml",
                 "[[sources]]\npath = \"reqs/system.reqif\"\nformat = \"reqif\"\n");
  // Creating a link does not create its parent directory, so that has to exist first.
  project_.make_dir("reqs");
  fs::create_symlink(outside.path() / "system.reqif", project_.path() / "reqs/system.reqif");
  // The path looks as if it lay inside the project; only following the link shows that it does
  // not. The error therefore names the file. The pattern with ".." below is refused by its
  // wording, at its place in the manifest.
  const std::string through_link = manifest_error();
  // Only the start is compared, which leaves the rest of the message open.
  EXPECT_TRUE(
      through_link.starts_with("error: manifest_error: reqs/system.reqif: source file "
                               "leads out of the project"))
      << through_link;

  project_.write("quillmark.toml", "[[sources]]\npath = \"../*.reqif\"\nformat = \"reqif\"\n");
  const std::string climbing = manifest_error();
  EXPECT_TRUE(
      climbing.starts_with("error: manifest_error: quillmark.toml:2:8: [[sources]] path "
                           "\"../*.reqif\""))
      << climbing;
}

// A source of 1 GiB (sparse: it takes no room) is refused by its size before any of it is
// read, as every file of the project is.
TEST_F(Sources, ASourceLargerThanTheLimitIsRefusedUnread) {
  project_.write("quillmark.toml", "[[sources]]\npath = \"big.reqif\"\nformat = \"reqif\"\n");
  // The empty file has to exist before it can be resized.
  project_.write("big.reqif", "");
  // 2 to the power of 30 bytes is 1024 MiB, four times the limit of 256 MiB in the message.
  fs::resize_file(project_.path() / "big.reqif", std::uintmax_t{1} << 30);
  EXPECT_EQ(
      "error: manifest_error: big.reqif: cannot read source file: larger than the limit of 256 "
      "MiB (--max-file-size sets it)\n",
      manifest_error());
}

// Binary, because the caller copies a zip archive, whose bytes must not change on the way. A file
// that cannot be opened gives an empty string.
std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST_F(Sources, AReqifzArchiveIsReadAsItsReqifFiles) {
  // The archive is built outside the project and only its finished bytes are copied in, so the
  // project holds no half-written file.
  const tool_test::ScratchDir scratch;
  const fs::path archive = scratch.path() / "requirements.reqifz";
  zipFile zip = zipOpen64(archive.c_str(), APPEND_STATUS_CREATE);
  // The entry lies in a folder of the archive, which shows that the ReqIF file need not be at its
  // top. The last argument asks for zip64 records.
  zipOpenNewFileInZip64(zip, "export/system.reqif", nullptr, nullptr, 0, nullptr, 0, nullptr,
                        Z_DEFLATED, Z_BEST_COMPRESSION, 1);
  zipWriteInFileInZip(zip, kSystem.data(), static_cast<unsigned>(kSystem.size()));
  zipCloseFileInZip(zip);
  // Closing writes the archive's directory of entries; read before this call, the file would be no
  // complete zip.
  zipClose(zip, nullptr);
  project_.write("quillmark.toml", std::string(kLevels).replace(kLevels.find("reqs/*.reqif"), 12,
                                                                "reqs/requirements.reqifz"));
  project_.write("reqs/requirements.reqifz", read_bytes(archive));
  project_.write("src/brake.rs", "// [impl->SW-001]\nfn brake() {}\n");
  // Both requirements are documented here, so of SYS-002's two gaps only the missing child is
  // left.
  project_.write("docs/brake.md", "Braking [doc->SYS-001] [doc->SYS-002].\n");
  const auto output = run({"check", "--json"});
  EXPECT_EQ(1, output.exit_code) << output.out << output.err;
  const json report = json::parse(output.out);
  // The line is the element's in the archive's file, which the warnings name.
  EXPECT_EQ((std::vector<std::string>{fmt::format("missing_child reqs/requirements.reqifz:{}",
                                                  line_of(kSystem, "IDENTIFIER=\"o-2\""))}),
            tool_test::places(report.at("findings")));
  // The report names the archive alone, as the file that is in the project. Only the warnings add
  // the file within it, behind an exclamation mark.
  EXPECT_EQ("reqs/requirements.reqifz", requirement(report, "SYS-002").at("path"));
  EXPECT_NE(std::string::npos, output.err.find("reqs/requirements.reqifz!export/system.reqif:"))
      << output.err;
}

// Counts line ends, so text after the last one is not counted. The warnings end in a line break
// each, which makes this their number when each takes one line.
std::size_t lines_in(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// What each export that real tools wrote gives as a source. The anonymised Polarion and
// ReqIF Studio files give many objects one ReqIF.ForeignID ("aaa"): refused as a clash, read
// by their IDENTIFIERs when `id` names an attribute they lack.
TEST_F(Sources, EveryToolsExportIsASource) {
  SKIP_WITHOUT_INTERCHANGE_FILES();

  // The mapping is text for the [[sources]] entry. A row with an error expects the manifest to be
  // refused, and its two counts are then not looked at.
  struct Row {
    std::string_view file;
    std::string_view mapping;
    std::size_t requirements;
    std::size_t warnings;
    std::string_view error;
  };

  constexpr std::string_view kStudio = "ReqIF_Studio-01_anonimized_example.reqif";
  constexpr std::string_view kPolarion = "Polarion-01_anonimized_example.reqif";
  const Row rows[] = {
      {"Doors-01_anonimized_example_date_data_type.reqif", "", 1, 3, ""},
      {"Doors-02_example_from_a_user.reqif", "", 3, 0, ""},
      {"Doors-03_example_from_a_user.reqif", "", 1, 14, ""},
      {"Doors-04_example_from_a_user.reqif", "", 1, 14, ""},
      {kPolarion, "", 0, 0,
       "error: manifest_error: reqs/source.reqif:197: requirement id \"aaa\" is declared twice: "
       "here and at reqs/source.reqif:170\n"},
      {kPolarion, "id = \"IDENTIFIER\"\n", 101, 102, ""},
      {kStudio, "", 0, 0,
       "error: manifest_error: reqs/source.reqif:94: requirement id \"...Anonymized...\" is "
       "declared twice: here and at reqs/source.reqif:61\n"},
      {kStudio, "id = \"IDENTIFIER\"\n", 137, 30, ""},
      {"SparxSystems_Enterprise_Architect_8.0-01_example.reqif", "", 3, 5, ""},
      {"ci.eclipse.org-TC1000.reqif", "", 1, 1, ""},
      {"ci.eclipse.org-TC1100.reqif", "", 5, 0, ""},
      {"ci.eclipse.org-TC1200.reqif", "", 44, 1, ""},
      {"org.eclipse.rmf-01_specRelationTest.reqif", "", 2, 3, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(fmt::format("{} {}", row.file, row.mapping));
    // The mapping comes last, directly behind the keys of the [[sources]] table, so its key
    // belongs to that table.
    project_.write("quillmark.toml",
                   fmt::format("[[sources]]\npath = \"reqs/source.reqif\"\nformat = \"reqif\"\n{}",
                               row.mapping));
    project_.write("reqs/source.reqif",
                   tool_test::read_interchange_file(fmt::format("reqif/samples/{}", row.file)));
    // Lists the requirements instead of checking them: nothing in the project gives evidence, and
    // the exit status should only tell whether the file could be used.
    const auto output = run({"list", "--json"});
    if (!row.error.empty()) {
      EXPECT_EQ(3, output.exit_code);
      EXPECT_EQ(row.error, output.err);
      // A refused manifest leaves no report to parse.
      continue;
    }
    ASSERT_EQ(0, output.exit_code) << output.err;
    const json report = json::parse(output.out);
    EXPECT_EQ(row.requirements, report.at("requirements").size());
    // Standard error holds nothing but warnings on success, one to a line.
    EXPECT_EQ(row.warnings, lines_in(output.err)) << output.err;
    for (const json& entry : report.at("requirements")) {
      EXPECT_EQ("reqs/source.reqif", entry.at("path"));
    }
  }
}

// sphinx-needs writes a needs.json on one line: every need is at line 1.
TEST_F(Sources, EveryNeedOfARealNeedsJsonIsARequirement) {
  SKIP_WITHOUT_INTERCHANGE_FILES();
  project_.write("quillmark.toml",
                 "[[sources]]\npath = \"docs/needs.json\"\nformat = \"needs-json\"\n"
                 "required_stages = [\"doc\"]\n");
  project_.write("docs/needs.json", tool_test::read_interchange_file(
                                        "needs/safety-critical-rust-coding-guidelines.needs.json"));
  const auto output = run({"check", "--json"});
  ASSERT_EQ(1, output.exit_code) << output.err;
  // No need is skipped or altered with a warning, so the count of requirements below is that of
  // the whole file.
  EXPECT_EQ("", output.err);
  const json report = json::parse(output.out);
  ASSERT_EQ(135U, report.at("requirements").size());
  for (const json& entry : report.at("requirements")) {
    EXPECT_EQ("docs/needs.json", entry.at("path"));
    EXPECT_EQ(1, entry.at("line"));
  }
  // Each requirement needs a doc tag and the project has none, which makes one finding for each of
  // the 135.
  EXPECT_EQ(135U, report.at("findings").size());
  EXPECT_EQ("missing_stage docs/needs.json:1", tool_test::places(report.at("findings")).front());
}

// A need's links are its parents, checked as the manifest's refines are; a need whose id no
// tag could name is left out with a warning.
TEST_F(Sources, NeedsLinkToTheirParents) {
  project_.write("quillmark.toml",
                 "[[sources]]\npath = \"docs/needs.json\"\nformat = \"needs-json\"\n"
                 "status = \"approved\"\n"
                 "[[requirements]]\nid = \"SW_1\"\nrequired_stages = []\nrefines = [\"REQ_1\"]\n");
  project_.write("docs/needs.json", R"({"current_version": "1.0", "versions": {"1.0": {"needs": {
"ARCH_1": {"id": "ARCH_1", "title": "Brakes", "type": "arch", "links": []},
"REQ 2": {"id": "REQ 2", "title": "Blank", "type": "req", "links": []},
"REQ_1": {"id": "REQ_1", "title": "Brake", "content": "The car shall brake.", "type": "req",
          "links": ["ARCH_1", "ARCH_1"]}}}}})");
  const auto output = run({"list", "--json"});
  ASSERT_EQ(0, output.exit_code) << output.err;
  EXPECT_EQ(
      "docs/needs.json:3: warning: \"REQ 2\": need skipped: its id \"REQ 2\" may only hold "
      "letters, digits, '-', '_' and '.'\n",
      output.err);
  const json report = json::parse(output.out);
  const json req = requirement(report, "REQ_1");
  // The need links to ARCH_1 twice, but the parent is listed once.
  EXPECT_EQ(json::parse(R"(["ARCH_1"])"), req.at("refines"));
  // The child comes from the manifest, so links work in both directions between it and the export.
  EXPECT_EQ(json::parse(R"(["SW_1"])"), req.at("refinedBy"));
  EXPECT_EQ("The car shall brake.", req.at("text"));
  // The need has no status; the value is the one the source gives for its needs.
  EXPECT_EQ(json::parse(R"({"status": "approved"})"), req.at("attributes"));
  EXPECT_EQ(4, req.at("line"));

  // REQ_1 stays, since SW_1 in the manifest still refines it and losing it would bring a different
  // error. Its own parent ARCH_9 is the one that is not declared.
  project_.write("docs/needs.json", R"({"current_version": "1.0", "versions": {"1.0": {"needs": {
"REQ_1": {"id": "REQ_1", "title": "Brake", "type": "req", "links": ["ARCH_9"]}}}}})");
  EXPECT_EQ(
      "error: manifest_error: docs/needs.json:2: requirement \"REQ_1\" refines undeclared "
      "requirement \"ARCH_9\"\n",
      manifest_error());
}

// A need's type, status and tags are the requirement's unless the source gives a type or a
// status of its own; `object_types` keeps the needs of those types, and `fields` names the
// need's fields that are attributes.
TEST_F(Sources, ANeedsTypeStatusAndTagsAreKept) {
  const std::string needs = R"({"current_version": "1.0", "versions": {"1.0": {"needs": {
"G_1": {"id": "G_1", "title": "Guideline", "type": "guideline", "status": "draft",
        "tags": ["safety", "memory"], "asil": "D", "links": []},
"E_1": {"id": "E_1", "title": "Example", "type": "example", "status": "approved",
        "links": ["G_1"]}}}}})";
  project_.write("docs/needs.json", needs);
  struct Row {
    std::string keys;
    std::string wanted;
  };
  // The first row adds no keys: both needs keep their own type and status, the tags are joined
  // with a comma, and asil is left out because no fields entry names it. In the second row
  // object_types is matched against the need's own type, "guideline", although the source then
  // gives the requirement the type "GL". E_1 is an example and falls out.
  const Row kRows[] = {
      {"",
       R"([{"id": "E_1", "type": "example", "attributes": {"status": "approved"}},
           {"id": "G_1", "type": "guideline",
            "attributes": {"status": "draft", "tags": "safety, memory"}}])"},
      {"type = \"GL\"\nstatus = \"obsolete\"\nobject_types = [\"guideline\"]\n"
       "fields = [\"asil\"]\n",
       R"([{"id": "G_1", "type": "GL",
            "attributes": {"status": "obsolete", "tags": "safety, memory", "asil": "D"}}])"},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.keys);
    project_.write("quillmark.toml",
                   "[[sources]]\npath = \"docs/needs.json\"\nformat = \"needs-json\"\n" +
                       row.keys);
    const auto output = run({"list", "--json"});
    ASSERT_EQ(0, output.exit_code) << output.err;
    const json report = json::parse(output.out);
    json kept = json::array();
    // Reduces each entry to the three keys under test, so other fields of the report do not
    // matter. The order of the entries does: E_1 is expected before G_1, the reverse of the
    // export.
    for (const json& entry : report.at("requirements")) {
      kept.push_back({{"id", entry.at("id")},
                      {"type", entry.at("type")},
                      {"attributes", entry.at("attributes")}});
    }
    EXPECT_EQ(json::parse(row.wanted), kept);
  }
}

}  // namespace
