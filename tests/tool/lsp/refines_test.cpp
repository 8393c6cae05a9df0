// Ids in a requirement's `refines` in quillmark.toml: completed from the declared ids, and a
// way to the parent's definition.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tool/scratch.h"
#include "tool/lsp/completion.h"
#include "tool/lsp/navigation.h"
#include "tool/manifest/manifest.h"

namespace tool::lsp {
namespace {

// The declared requirements. What follows them in each case below is read from the editor's
// text alone, so that the cases may hold keys of any table.
constexpr std::string_view kDeclared =
    "[[requirements]]\n"
    "id = \"SYS-001\"\n"
    "title = \"Stop\"\n"
    "required_stages = []\n"
    "[[requirements]]\n"
    "id = \"SW-001\"\n"
    "required_stages = []\n";

class Refines : public testing::Test {
 protected:
  void SetUp() override {
    project_.write("quillmark.toml", kDeclared);
    workspace_.index.set_manifest(parse_manifest(kDeclared), {}, std::string(kDeclared));
  }

  // The manifest the editor holds: the declared requirements and then `tail`.
  void edit(std::string_view tail) {
    text_ = std::string(kDeclared) + std::string(tail);
    workspace_.documents.open(workspace_.uri_of("quillmark.toml"), text_, 1);
  }

  // Where the text ends: the cursor of a user typing.
  json at_end() const {
    const std::size_t line_start = text_.rfind('\n') + 1;
    return {{"textDocument", {{"uri", workspace_.uri_of("quillmark.toml")}}},
            {"position",
             {{"line", static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '\n'))},
              {"character", text_.size() - line_start}}}};
  }

  tool_test::ScratchDir project_;
  Workspace workspace_{ProjectIndex(project_.path()), {}, PositionEncoding::kUtf16};
  std::string text_;
};

TEST_F(Refines, AStringOfARequirementsRefinesCompletesTheDeclaredIds) {
  struct Row {
    std::string_view tail;
    // How many characters of an id are typed before the cursor.
    std::size_t typed;
  };

  constexpr Row kRows[] = {
      {"refines = [\"S", 1},
      {"refines = [\"SYS-001\", \"SW", 2},
      {"  refines=['", 0},
      {"refines = [\n  \"SYS-001\", # the parent\n  \"S", 1},
      {"[[requirements]] # a third\nid = \"SW-002\"\nrefines = [\"S", 1},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.tail);
    edit(row.tail);
    const json params = at_end();
    const json items = completion(workspace_, params);
    ASSERT_EQ(2U, items.size()) << items;
    EXPECT_EQ("SYS-001", items[0]["label"]);
    EXPECT_EQ("Stop", items[0]["detail"]);
    EXPECT_EQ("SW-001", items[1]["textEdit"]["newText"]);
    const std::size_t end = params["position"]["character"];
    EXPECT_EQ(end - row.typed, items[1]["textEdit"]["range"]["start"]["character"]);
    EXPECT_EQ(params["position"], items[1]["textEdit"]["range"]["end"]);
  }
}

TEST_F(Refines, NoOtherStringOfTheManifestCompletesIds) {
  // A type's refines names types; a title is free text; an id outside quotes is no string.
  for (const std::string_view tail :
       {"title = \"S", "refines = [S", "refines = [\"SYS-001\" x \"S", "x = { refines = [\"S",
        "[types]\nSW = { description = \"s\", refines = [\"S", "[types.SW]\nrefines = [\"S",
        "# refines = [\"S"}) {
    SCOPED_TRACE(tail);
    edit(tail);
    EXPECT_EQ(json::array(), completion(workspace_, at_end()));
  }
}

TEST_F(Refines, AnIdInRefinesLeadsToItsRequirement) {
  edit("refines = [\"SW-001\", \"SYS-001\"]\n");
  const std::size_t line = 7;
  const json params = {{"textDocument", {{"uri", workspace_.uri_of("quillmark.toml")}}},
                       {"position", {{"line", line}, {"character", 24}}}};
  const json reply = definition(workspace_, params);
  ASSERT_TRUE(reply.is_object()) << reply;
  EXPECT_EQ(workspace_.uri_of("quillmark.toml"), reply["uri"]);
  EXPECT_EQ(1, reply["range"]["start"]["line"]);
  EXPECT_EQ(6, reply["range"]["start"]["character"]);
}

}  // namespace
}  // namespace tool::lsp
