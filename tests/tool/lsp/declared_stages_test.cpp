// The editor meets a project's own stages as it meets the built-ins: completed after "[",
// counted in a requirement's hover, and its files lexed again when [stages] changes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tool/scratch.h"
#include "tool/lsp/completion.h"
#include "tool/lsp/hover.h"
#include "tool/manifest/manifest.h"
#include "tool/scan/scan.h"

namespace tool::lsp {
namespace {

constexpr std::string_view kDeclared =
    "[stages]\n"
    "review = { description = \"a peer read the change\" }\n"
    "[[requirements]]\n"
    "id = \"REQ-A-001\"\n"
    "required_stages = [\"impl\", \"review\"]\n";

constexpr std::string_view kBuiltInsOnly =
    "[[requirements]]\n"
    "id = \"REQ-A-001\"\n"
    "required_stages = [\"impl\"]\n";

class DeclaredStagesInTheEditor : public testing::Test {
 protected:
  DeclaredStagesInTheEditor() {
    project_.write("quillmark.toml", kDeclared);
    project_.write("src/a.rs", "// [review->REQ-A-001]\n// [re\n");
    use_manifest(kDeclared);
    workspace_.index.rescan_file("src/a.rs");
  }

  bool use_manifest(std::string_view text) {
    return workspace_.index.set_manifest(parse_manifest(text), {""}, std::string(text));
  }

  json at(std::string_view path, std::size_t line, std::size_t character) const {
    return {{"textDocument", {{"uri", workspace_.uri_of(path)}}},
            {"position", {{"line", line}, {"character", character}}}};
  }

  std::size_t review_count() const {
    const IdEvidence* evidence = workspace_.index.evidence("REQ-A-001");
    return evidence == nullptr ? 0 : evidence->count(*workspace_.index.stages().find("review"));
  }

  tool_test::ScratchDir project_;
  Workspace workspace_{ProjectIndex(project_.path()), {}, PositionEncoding::kUtf16};
};

TEST_F(DeclaredStagesInTheEditor, CompletionOffersADeclaredStageWithItsDescription) {
  const json items = completion(workspace_, at("src/a.rs", 1, 6));
  ASSERT_EQ(1U, items.size()) << items;
  EXPECT_EQ("review", items[0]["label"]);
  EXPECT_EQ("review->", items[0]["textEdit"]["newText"]);
  EXPECT_EQ("a peer read the change", items[0]["detail"]);
}

TEST_F(DeclaredStagesInTheEditor, HoverCountsADeclaredStagesEvidence) {
  const json reply = hover(workspace_, at("quillmark.toml", 3, 8));
  ASSERT_TRUE(reply.is_object()) << reply;
  const std::string text = reply["contents"]["value"].get<std::string>();
  EXPECT_NE(text.find("| int | no | 0 |\n| review | yes | 1 |\n"), std::string::npos) << text;
}

TEST_F(DeclaredStagesInTheEditor, AChangeOfStagesLexesTheFilesAgain) {
  EXPECT_EQ(1U, review_count());
  EXPECT_FALSE(use_manifest(kDeclared));
  // Without [stages] "review" is no stage word: the file holds no tag at all.
  EXPECT_TRUE(use_manifest(kBuiltInsOnly));
  EXPECT_EQ(nullptr, workspace_.index.evidence("REQ-A-001"));
  EXPECT_EQ(nullptr, workspace_.index.file("src/a.rs"));
  // A file the index no longer holds comes back with the next scan, as a new file does.
  EXPECT_TRUE(use_manifest(kDeclared));
  workspace_.index.rescan_file("src/a.rs");
  EXPECT_EQ(1U, review_count());
}

}  // namespace
}  // namespace tool::lsp
