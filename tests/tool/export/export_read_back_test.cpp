// quillmark export as users run it, its files read back by our own readers of ReqIF and
// needs.json: what a requirements tool imports is what the manifest says.
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/tool/scratch.h"
#include "tests/tool/spawn.h"
#include "tool/export/stable_identifier.h"
#include "tool/export/xml_safe_text.h"
#include "tool/interchange/needs_json.h"
#include "tool/interchange/read_reqif.h"

namespace {

// Chosen to be hard to carry: titles with markup characters and the CDATA end mark, a statement of
// two lines, a requirement with no attributes, and parents listed against the order they are
// declared in, so that a writer or reader that sorts them is caught.
constexpr std::string_view kManifest = R"([scan]
roots = ["src"]
[attributes]
asil = { description = "safety level", values = ["QM", "A", "B", "C", "D"] }
owner = { description = "who answers for it" }
[types]
SYS = { description = "system" }
SW = { description = "software", refines = ["SYS"] }
[[requirements]]
id = "SYS-001"
title = "Brakes & <lamps>"
type = "SYS"
text = """The car shall brake.
Within 2 s."""
rationale = "safety"
asil = "D"
owner = "anne"
status = "approved"
required_stages = ["impl"]
[[requirements]]
id = "SYS-002"
title = "Stop lamps"
type = "SYS"
required_stages = ["impl"]
[[requirements]]
id = "SW-001"
title = "Pedal \"]]>\""
type = "SW"
refines = ["SYS-002", "SYS-001"]
asil = "B"
required_stages = ["impl"]
)";

// What a requirement is, as both files must give it back.
struct ReadBack {
  std::string title;
  std::string text;
  std::map<std::string, std::string> attributes;
  // Parents in the order the manifest lists them. The order counts in the comparison, because the
  // first parent decides the place in the ReqIF tree.
  std::vector<std::string> refines;

  friend bool operator==(const ReadBack&, const ReadBack&) = default;
};

// GoogleTest finds this by argument-dependent lookup and calls it when a comparison fails. The :?
// format quotes and escapes, so a line end or a stray blank in a title shows up in the message.
void PrintTo(const ReadBack& read, std::ostream* out) {
  *out << fmt::format("{{title={:?} text={:?} refines={}}}", read.title, read.text,
                      fmt::join(read.refines, ","));
  for (const auto& [name, value] : read.attributes) {
    *out << fmt::format(" {}={:?}", name, value);
  }
}

// The manifest's requirements as an export must carry them, by id.
std::map<std::string, ReadBack> expected() {
  // Written by hand rather than parsed from kManifest, so a fault in the manifest parser cannot
  // hide one in the export. The rationale of SYS-001 has no field here; the needs.json test looks
  // it up in the raw JSON.
  return {{"SYS-001",
           {"Brakes & <lamps>",
            "The car shall brake.\nWithin 2 s.",
            {{"asil", "D"}, {"owner", "anne"}, {"status", "approved"}},
            {}}},
          {"SYS-002", {"Stop lamps", "", {}, {}}},
          {"SW-001", {"Pedal \"]]>\"", "", {{"asil", "B"}}, {"SYS-002", "SYS-001"}}}};
}

class Export : public testing::Test {
 protected:
  // GoogleTest makes a new fixture for each test, so each one gets its own directory with the same
  // manifest and one tagged source file.
  Export() {
    project_.write("quillmark.toml", kManifest);
    project_.write("src/pedal.c", "// [impl->SW-001] [impl->SYS-001]\n");
  }

  std::string exported(const std::vector<std::string>& arguments) const {
    std::vector<std::string> command = {"export"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const auto output = tool_test::run_child(QUILLMARK_PATH, command, project_.path());
    // EXPECT and not ASSERT, which returns without a value and so cannot stand in a function that
    // returns a string. After a failed run the caller still gets whatever was printed.
    EXPECT_EQ(0, output.exit_code) << output.err;
    return output.out;
  }

  tool_test::ScratchDir project_;
};

// Turns a ReqIF document back into requirements by id. Relations name their ends by object
// identifier, not by requirement id, so the objects are walked first to fill `ids` and the
// relations are translated afterwards.
std::map<std::string, ReadBack> read_back_reqif(const tool::ReqifDocument& document) {
  std::map<std::string, std::string> ids;
  std::map<std::string, ReadBack> read;
  for (const tool::ReqifObject& object : document.objects) {
    const tool::ReqifValue* id = object.named("ReqIF.ForeignID");
    if (id == nullptr) {
      ADD_FAILURE() << "object " << object.identifier << " has no ReqIF.ForeignID";
      // Without an id there is no key to file the object under. The failure is recorded and the
      // walk goes on, so one run names each such object.
      continue;
    }
    ids[object.identifier] = id->text;
    ReadBack& requirement = read[id->text];
    // Values under other names are passed over, so an additional attribute in the export does not
    // make the comparison fail.
    for (const tool::ReqifValue& value : object.values) {
      if (value.long_name == "ReqIF.Name") {
        requirement.title = value.text;
      } else if (value.long_name == "ReqIF.Text") {
        requirement.text = value.text;
      } else if (value.long_name == "asil" || value.long_name == "owner" ||
                 value.long_name == "status") {
        requirement.attributes[value.long_name] = value.text;
      }
    }
  }
  std::map<std::string, std::string> relation_types;
  for (const tool::ReqifSpecType& type : document.relation_types) {
    relation_types[type.identifier] = type.long_name;
  }
  for (const tool::ReqifRelation& relation : document.relations) {
    // A relation whose type the document does not define looks up as an empty name here, and so
    // fails this check too.
    EXPECT_EQ("refines", relation_types[relation.type]);
    // An end that is no object of the document looks up as an empty id. It then appears as a
    // parent or a requirement nobody expects, so a dangling relation fails the comparison in the
    // calling test. Parents are appended in the order of the relations.
    read[ids[relation.source]].refines.push_back(ids[relation.target]);
  }
  return read;
}

TEST_F(Export, ReqifReadsBackAsTheManifestSaysIt) {
  const tool::ReqifDocument document = tool::read_reqif(exported({"--format", "reqif"}), "x");
  // The message is built only when the check fails, so front() is never called on an empty list.
  EXPECT_TRUE(document.warnings.empty()) << tool::describe(document.warnings.front());
  EXPECT_EQ(expected(), read_back_reqif(document));
  // The tree follows refines: SW-001 under its first parent, SYS-002, alone.
  ASSERT_EQ(1U, document.specifications.size());
  // The nodes come as one flat list, parents before children, each with its depth; the tree is not
  // nested in memory.
  const auto& nodes = document.specifications.front().nodes;
  std::map<std::string, std::string> ids;
  for (const tool::ReqifObject& object : document.objects) {
    ids[object.identifier] = object.named("ReqIF.ForeignID")->text;
  }
  std::vector<std::string> tree;
  for (const tool::ReqifHierarchyNode& node : nodes) {
    // Two blanks for each level make the depth part of the word: SW-001 at depth 1 becomes "
    // SW-001", so one comparison covers both order and nesting.
    tree.push_back(fmt::format("{}{}", std::string(node.depth * 2, ' '), ids[node.object]));
  }
  EXPECT_EQ((std::vector<std::string>{"SYS-001", "SYS-002", "  SW-001"}), tree);
}

TEST_F(Export, NeedsJsonReadsBackAsTheManifestSaysIt) {
  const tool::NeedsFile file =
      tool::read_needs_json(exported({"--format", "needs-json"}), "needs.json");
  EXPECT_TRUE(file.warnings.empty()) << tool::describe(file.warnings.front());
  std::map<std::string, ReadBack> read;
  for (const tool::Need& need : file.needs) {
    read[need.id] = {need.title, need.content, {}, need.links};
    // A need without a status gets no entry at all. An entry with an empty value would differ from
    // expected(), where SYS-002 has no attributes.
    if (!need.status.empty()) {
      read[need.id].attributes["status"] = need.status;
    }
  }
  // The reader knows a need's own fields; the other attributes are extra fields.
  std::map<std::string, ReadBack> wanted = expected();
  for (auto& [id, requirement] : wanted) {
    // SYS-001 keeps only its status of approved; SW-001, which has just asil, ends up with no
    // attributes.
    std::erase_if(requirement.attributes,
                  [](const auto& entry) { return entry.first != "status"; });
  }
  EXPECT_EQ(wanted, read);
  // Parsed as plain JSON, past our own reader, to see the extra fields which that reader does not
  // give back.
  const auto json = nlohmann::json::parse(exported({"--format", "needs-json"}));
  const auto& sys = json["versions"][""]["needs"]["SYS-001"];
  EXPECT_EQ("D", sys["asil"]);
  EXPECT_EQ("anne", sys["owner"]);
  EXPECT_EQ("safety", sys["rationale"]);
}

// A scope's export links only what it holds: a relation to a requirement left out would
// point at nothing, and the tree starts at what is left.
TEST_F(Export, ScopeKeepsLinksInsideTheFile) {
  struct Row {
    std::vector<std::string> scope;
    std::map<std::string, std::vector<std::string>> refines;
  };

  // In the first row both parents of SW-001 are left out, so it has no link. In the second only
  // SYS-002 is missing and the link to SYS-001 stays. In the last, asil=D matches SYS-001 alone,
  // since SW-001 has B, and --depth brings in SW-001 from below it.
  const Row rows[] = {
      {{"--ids", "SW-001"}, {{"SW-001", {}}}},
      {{"--ids", "SW-001,SYS-001"}, {{"SW-001", {"SYS-001"}}, {"SYS-001", {}}}},
      {{"--under", "SYS-002"}, {{"SW-001", {"SYS-002"}}, {"SYS-002", {}}}},
      {{"--where", "asil=D", "--depth"}, {{"SW-001", {"SYS-001"}}, {"SYS-001", {}}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(fmt::format("{}", fmt::join(row.scope, " ")));
    std::vector<std::string> arguments = {"--format", "reqif"};
    arguments.insert(arguments.end(), row.scope.begin(), row.scope.end());
    const tool::ReqifDocument document = tool::read_reqif(exported(arguments), "x");
    EXPECT_TRUE(document.warnings.empty());
    std::map<std::string, std::vector<std::string>> refines;
    for (const auto& [id, requirement] : read_back_reqif(document)) {
      // Entered even when the list is empty, so the comparison also proves which requirements the
      // scope let through.
      refines[id] = requirement.refines;
    }
    EXPECT_EQ(row.refines, refines);
  }
}

// A chain of refines as long as a manifest may hold is written and read without recursion.
TEST(ExportChain, AChainThousandsDeepIsOneBranchOfTheTree) {
  tool_test::ScratchDir project;
  // R-0 is the root and refines nothing; the loop then adds R-1 to R-4999, each refining the one
  // before it.
  std::string manifest = "[[requirements]]\nid = \"R-0\"\nrequired_stages = [\"impl\"]\n";
  constexpr std::size_t kLength = 5000;
  for (std::size_t i = 1; i < kLength; ++i) {
    manifest += fmt::format(
        "[[requirements]]\nid = \"R-{}\"\nrefines = [\"R-{}\"]\nrequired_stages = [\"impl\"]\n", i,
        i - 1);
  }
  project.write("quillmark.toml", manifest);
  const auto output =
      tool_test::run_child(QUILLMARK_PATH, {"export", "--format", "reqif"}, project.path());
  ASSERT_EQ(0, output.exit_code) << output.err;
  const tool::ReqifDocument document = tool::read_reqif(output.out, "chain.reqif");
  ASSERT_EQ(1U, document.specifications.size());
  const auto& nodes = document.specifications.front().nodes;
  // The size is asserted before back() is used, which needs a list that is not empty.
  ASSERT_EQ(kLength, nodes.size());
  // Depth counts from 0, so the last of 5000 nodes lies at 4999; there are as many relations,
  // because the root has none.
  EXPECT_EQ(kLength - 1, nodes.back().depth);
  EXPECT_EQ(kLength - 1, document.relations.size());
}

TEST(ExportCommand, ExitsAsTheOtherCommandsDo) {
  struct Row {
    std::string manifest;
    std::vector<std::string> arguments;
    int status;
    // The exact text on standard error. Empty means that it is not compared, not that nothing may
    // be printed.
    std::string error;
  };

  const std::string valid = "[[requirements]]\nid = \"REQ-A\"\nrequired_stages = [\"impl\"]\n";
  // Status 2 stands for arguments the command cannot use, a wrong form or an unknown id among
  // them, and 3 for a manifest that cannot be read: its id is the number 7 where a string belongs.
  const Row rows[] = {
      {valid, {"export", "--format", "lobster-req"}, 0, ""},
      {valid,
       {"export"},
       2,
       "error: invalid argument: export needs --format FORM (forms: reqif, needs-json, "
       "lobster-req, lobster-imp, lobster-act), as in export --format reqif --output "
       "system.reqif\n"},
      {valid,
       {"export", "--format", "needs_json"},
       2,
       "error: invalid argument: unknown --format \"needs_json\" for export (did you mean "
       "\"needs-json\"?) (forms: reqif, needs-json, lobster-req, lobster-imp, lobster-act)\n"},
      {valid,
       {"export", "--format", "reqif", "--ids", "REQ-B"},
       2,
       "error: invalid argument: unknown requirement \"REQ-B\"; did you mean \"REQ-A\"?\n"},
      {"[[requirements]]\nid = 7\n", {"export", "--format", "reqif"}, 3, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(fmt::format("{}", fmt::join(row.arguments, " ")));
    tool_test::ScratchDir project;
    project.write("quillmark.toml", row.manifest);
    const auto output = tool_test::run_child(QUILLMARK_PATH, row.arguments, project.path());
    EXPECT_EQ(row.status, output.exit_code) << output.err;
    // The one row that succeeds asks for lobster-req, so the schema can be named here. A new row
    // with status 0 and another form would need its own check.
    if (row.status == 0) {
      EXPECT_EQ("lobster-req-trace", nlohmann::json::parse(output.out)["schema"]);
    } else {
      // A failed export leaves standard output empty, so a pipe never receives half a file.
      EXPECT_EQ("", output.out);
    }
    if (!row.error.empty()) {
      EXPECT_EQ(row.error, output.err);
    }
  }
}

TEST(ExportCommand, WritesOutputWholeAndTheSameBytesEachRun) {
  tool_test::ScratchDir project;
  project.write("quillmark.toml", kManifest);
  project.write("src/pedal.c", "// [impl->SW-001]\n");
  const std::vector<std::string> arguments = {"export", "--format", "needs-json", "--output",
                                              "needs.json"};
  ASSERT_EQ(0, tool_test::run_child(QUILLMARK_PATH, arguments, project.path()).exit_code);
  // The second run prints to standard output, while the first wrote a file. Equal bytes show both
  // that the two ways out agree and that nothing in the export varies from run to run.
  const auto first =
      tool_test::run_child(QUILLMARK_PATH, {"export", "--format", "needs-json"}, project.path());
  ASSERT_EQ(0, first.exit_code);
  // Opened as binary so that no line end is translated before the bytes are compared.
  std::ifstream written(project.path() / "needs.json", std::ios::binary);
  // The empty braces make a default iterator, which is the end of the stream.
  const std::string bytes((std::istreambuf_iterator<char>(written)), {});
  EXPECT_EQ(first.out, bytes);
}

// Paths come from the disk, in any bytes: LOBSTER's JSON stays valid UTF-8.
TEST(ExportCommand, LobsterCarriesAPathOfAnyBytesAsValidJson) {
  tool_test::ScratchDir project;
  project.write("quillmark.toml",
                "[[requirements]]\nid = \"REQ-A\"\nrequired_stages = [\"impl\"]\n");
  // The byte 0xff occurs in no valid UTF-8 text, yet a file name on Linux may hold it.
  project.write("src/bad\xff@%.c", "// [impl->REQ-A]\n");
  const auto output =
      tool_test::run_child(QUILLMARK_PATH, {"export", "--format", "lobster-imp"}, project.path());
  ASSERT_EQ(0, output.exit_code) << output.err;
  // This is a check in itself: the parser throws on bytes that are not UTF-8, so a raw 0xff in the
  // output would fail the test here.
  const auto json = nlohmann::json::parse(output.out);
  ASSERT_EQ(1U, json["data"].size());
  // '@' would start a version and '%' an escape in a tag: both are escaped there.
  EXPECT_EQ("impl src/bad\xEF\xBF\xBD%40%25.c:1", json["data"][0]["tag"]);
  // The file name has its bad byte replaced by U+FFFD, written EF BF BD, but keeps '@' and '%' as
  // they are: the escapes belong to tags only.
  EXPECT_EQ("src/bad\xEF\xBF\xBD@%.c", json["data"][0]["location"]["file"]);
  ASSERT_EQ(1U, json["data"][0]["refs"].size());
  // Only the start is compared; what follows '@' is the version part of the reference and is left
  // open.
  EXPECT_TRUE(json["data"][0]["refs"][0].get<std::string>().starts_with("req REQ-A@"))
      << json["data"][0]["refs"];
}

TEST(XmlSafeText, ReplacesWhatXmlCannotCarry) {
  struct Row {
    std::string_view text;
    std::string_view safe;
  };

  // Markup characters pass unchanged: this function replaces characters and does not escape.
  // Control characters other than tab, line feed and carriage return become U+FFFD, as do bytes
  // that are not UTF-8. U+FFFE and U+FFFF are valid UTF-8 but barred from XML, and each of these
  // three-byte sequences becomes one replacement. A U+FFFD already in the text is kept.
  constexpr Row kRows[] = {
      {"plain <b> & ]]>", "plain <b> & ]]>"},
      {"tab\tline\ncr\r", "tab\tline\ncr\r"},
      {std::string_view("nul\0x", 5), "nul\xEF\xBF\xBDx"},
      {"bell\x07 esc\x1b", "bell\xEF\xBF\xBD esc\xEF\xBF\xBD"},
      {"bad \xff byte", "bad \xEF\xBF\xBD byte"},
      {"non-characters \xEF\xBF\xBE\xEF\xBF\xBF", "non-characters \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"kept \xEF\xBF\xBD \xC3\xA9 \xF0\x9F\x9A\x97",
       "kept \xEF\xBF\xBD \xC3\xA9 \xF0\x9F\x9A\x97"},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(row.safe, tool::xml_safe_text(row.text));
  }
}

// ReqIF tools match an import with the last one by IDENTIFIER: it must never change for the
// same project and id, on any machine or in any later version.
TEST(StableIdentifier, IsAFixedNcNameOfTheProjectAndKey) {
  // A literal pins the result itself; comparing two calls would still pass if the way of computing
  // it changed. If this line fails, identifiers in files already exported no longer match.
  EXPECT_EQ("req-01d68de3cd984e2f2f3e5ee032f76b5b",
            tool::stable_identifier("req", "qx", "SYS-001"));
  EXPECT_NE(tool::stable_identifier("req", "qx", "SYS-001"),
            tool::stable_identifier("req", "other", "SYS-001"));
  EXPECT_NE(tool::stable_identifier("req", "qx", "SYS-001"),
            tool::stable_identifier("node", "qx", "SYS-001"));
  // The parts cannot run into each other.
  EXPECT_NE(tool::stable_identifier("req", "a", "bc"), tool::stable_identifier("req", "ab", "c"));
  // The key holds a blank, which no NCName may contain. The prefix supplies the leading letter,
  // since an NCName cannot begin with a digit.
  EXPECT_TRUE(std::regex_match(tool::stable_identifier("rel", "p", "A B"),
                               std::regex("[A-Za-z][A-Za-z0-9-]*")));
}

// The project's name comes from the disk, in any bytes: a title no reader chokes on.
TEST(ExportCommand, AProjectNameOfAnyBytesIsReplacedWhereFormsCannotCarryIt) {
  tool_test::ScratchDir scratch;
  // Two different cases: 0xff is not UTF-8, which neither form can carry, while 0x01 is valid
  // UTF-8 that XML 1.0 forbids and JSON can write as an escape.
  const std::string name = "brakes\xff\x01";
  scratch.write(name + "/quillmark.toml",
                "[[requirements]]\nid = \"REQ-A\"\nrequired_stages = [\"impl\"]\n");
  const auto reqif =
      tool_test::run_child(QUILLMARK_PATH, {"export", "--format", "reqif"}, scratch.path() / name);
  ASSERT_EQ(0, reqif.exit_code) << reqif.err;
  const tool::ReqifDocument document = tool::read_reqif(reqif.out, "x");
  // Both bytes are replaced, one U+FFFD for each.
  EXPECT_EQ("brakes\xEF\xBF\xBD\xEF\xBF\xBD requirements", document.title);
  ASSERT_EQ(1U, document.specifications.size());
  EXPECT_EQ("brakes\xEF\xBF\xBD\xEF\xBF\xBD", document.specifications.front().long_name);
  const auto needs = tool_test::run_child(QUILLMARK_PATH, {"export", "--format", "needs-json"},
                                          scratch.path() / name);
  ASSERT_EQ(0, needs.exit_code) << needs.err;
  // Only 0xff is replaced here; 0x01 comes back as it was.
  EXPECT_EQ("brakes\xEF\xBF\xBD\x01", tool::read_needs_json(needs.out, "needs.json").project);
}

}  // namespace
