// A project's export read as a [[sources]] file of another project: the requirements the
// second project traces are those the first one declares.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/tool/scratch.h"
#include "tests/tool/spawn.h"

namespace {

using nlohmann::json;

constexpr std::string_view kSystem = R"([attributes]
asil = { description = "safety level", values = ["QM", "B", "D"] }
owner = { description = "who answers for it" }
[[requirements]]
id = "SYS-001"
title = "Brake on demand & <now>"
type = "SYS"
rationale = "stopping distance"
text = """The car shall brake
within 2 s."""
asil = "D"
owner = "anne"
status = "approved"
required_stages = []
[[requirements]]
id = "SYS-002"
title = "Stop lamps"
type = "SYS"
refines = ["SYS-001"]
asil = "B"
required_stages = []
)";

// The [[sources]] entry follows it, naming the export.
constexpr std::string_view kConsumer = R"([attributes]
asil = { description = "safety level", values = ["QM", "B", "D"] }
owner = { description = "who answers for it" }
[[requirements]]
id = "SW-001"
title = "Read the pedal"
refines = ["SYS-002"]
required_stages = []
)";

// What the JSON report says of a requirement that an export carries: its id, title,
// statement, type, parents, attributes and so its fingerprint and, from ReqIF, its rationale,
// exactly: the verdict the export writes (quillmark.state and the rest) is the
// first project's, not the requirement's, and is not read back. A needs.json gives the
// attributes its source names in `fields`. (Every need has a type: a requirement without
// one is exported as a "req".)
json carried(const json& requirement, bool from_reqif) {
  json kept{{"id", requirement.at("id")},
            {"title", requirement.at("title")},
            {"text", requirement.at("text")},
            {"type", requirement.at("type")},
            {"refines", requirement.at("refines")},
            {"attributes", requirement.at("attributes")},
            {"fingerprint", requirement.at("fingerprint")}};
  if (from_reqif) {
    kept["rationale"] = requirement.at("rationale");
  }
  return kept;
}

TEST(ExportRoundTrip, AnExportReadsBackAsASourceOfAnotherProject) {
  for (const std::string format : {"reqif", "needs-json"}) {
    SCOPED_TRACE(format);
    tool_test::ScratchDir scratch;
    scratch.write("system/quillmark.toml", kSystem);
    scratch.write("consumer/quillmark.toml", std::string(kConsumer) +
                                                 "[[sources]]\npath = \"reqs/system." + format +
                                                 "\"\nformat = \"" + format + "\"\n" +
                                                 (format == "needs-json"
                                                      ? "fields = [\"asil\", \"owner\"]\n"
                                                      : ""));
    scratch.make_dir("consumer/reqs");
    const auto exported = tool_test::run_child(
        QUILLMARK_PATH,
        {"export", "--format", format, "--output", "../consumer/reqs/system." + format},
        scratch.path() / "system");
    ASSERT_EQ(0, exported.exit_code) << exported.err;

    const auto original =
        tool_test::run_child(QUILLMARK_PATH, {"list", "--json"}, scratch.path() / "system");
    const auto imported =
        tool_test::run_child(QUILLMARK_PATH, {"list", "--json"}, scratch.path() / "consumer");
    ASSERT_EQ(0, imported.exit_code) << imported.err;
    EXPECT_EQ("", imported.err);
    const json original_report = json::parse(original.out);
    const json imported_report = json::parse(imported.out);
    std::vector<json> wanted;
    for (const json& requirement : original_report.at("requirements")) {
      wanted.push_back(carried(requirement, format == "reqif"));
    }
    std::vector<json> read;
    for (const json& requirement : imported_report.at("requirements")) {
      if (requirement.at("id") != "SW-001") {
        read.push_back(carried(requirement, format == "reqif"));
      }
    }
    ASSERT_EQ(2U, wanted.size());
    EXPECT_EQ(json(wanted).dump(2), json(read).dump(2));
  }
}

}  // namespace
