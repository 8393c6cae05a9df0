/*
 * Asks hover for the requirement under the cursor in quillmark.toml and compares the whole
 * Markdown reply. Both tests build a scratch project and a Workspace over it, give the index a
 * manifest together with its text, then send a position that falls within an id of that text. The
 * first pins how words from the manifest are escaped, the second what is shown of a requirement
 * with parents, children and attributes.
 */
#include "tool/lsp/hover.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tool/scratch.h"
#include "tool/manifest/manifest.h"

namespace tool::lsp {
namespace {

// A checkout's manifest whose words would be a link, a remote image, a mention, a numbered
// reference and a code span that ends early, were they not escaped.
constexpr std::string_view kManifest =
    "[types]\n"
    "\"x` [a](https://evil.example)\" = { description = \"d\" }\n"
    "[[requirements]]\n"
    "id = \"REQ-A-001\"\n"
    "title = \"![p](http://evil.example/p.png) <b>hi</b> @octocat #12 www.evil.example\"\n"
    "type = \"x` [a](https://evil.example)\"\n"
    "required_stages = [\"impl\"]\n"
    "[[groups]]\n"
    "name = \"core`s *team*\"\n"
    "requirements = [\"REQ-A-001\"]\n";

TEST(Hover, TheManifestsWordsAreTextAndNoLinks) {
  // Declared before the workspace so that it is destroyed after it: the index holds a path into
  // this directory.
  const tool_test::ScratchDir project;
  project.write("quillmark.toml", kManifest);
  Workspace workspace{ProjectIndex(project.path()), {}, PositionEncoding::kUtf16};
  workspace.index.set_manifest(parse_manifest(kManifest), {}, std::string(kManifest));
  const json params = {{"textDocument", {{"uri", workspace.uri_of("quillmark.toml")}}},
                       {"position", {{"line", 3}, {"character", 8}}}};
  const json reply = hover(workspace, params);
  ASSERT_TRUE(reply.is_object()) << reply;
  const std::string joiner = "\xE2\x81\xA0";
  // The title is escaped as running text. The type and the group stand in code spans instead,
  // where backslashes would show, so the span is fenced by two backticks and the single one in the
  // name cannot end it.
  EXPECT_EQ("**REQ-A-001** \\!\\[p\\](http:" + joiner +
                "//evil.example/p.png) \\<b\\>hi\\</b\\> @" + joiner + "octocat #" + joiner +
                "12 www" + joiner +
                ".evil.example\n\n"
                "type: ``x` [a](https://evil.example)``  \n"
                "groups: ``core`s *team*``\n\n"
                "| stage | required | evidence |\n|---|---|---|\n"
                "| doc | no | 0 |\n"
                "| impl | yes | 0 (missing) |\n"
                "| unit | no | 0 |\n"
                "| int | no | 0 |\n",
            reply["contents"]["value"].get<std::string>());
}

// SW-001 refines SYS-001 and is refined by DES-001; only SYS-001's doc tag is in the project.
constexpr std::string_view kModelManifest =
    "[[requirements]]\n"
    "id = \"SYS-001\"\n"
    "required_stages = [\"doc\"]\n"
    "[[requirements]]\n"
    "id = \"SW-001\"\n"
    "title = \"Brake\"\n"
    "required_stages = [\"impl\"]\n"
    "[[requirements]]\n"
    "id = \"DES-001\"\n"
    "required_stages = [\"impl\"]\n";

TEST(Hover, TheModelShowsStatementAttributesParentsAndChildrenWithTheirStates) {
  const tool_test::ScratchDir project;
  project.write("quillmark.toml", kModelManifest);
  Workspace workspace{ProjectIndex(project.path()), {}, PositionEncoding::kUtf16};
  Manifest manifest = parse_manifest(kModelManifest);
  // The text declares only ids, a title and stages; the rest of the model is set by hand on the
  // parsed manifest.
  manifest.uses_model = true;
  manifest.attributes = {{"status", "", std::vector<std::string>{"draft", "obsolete"}},
                         {"asil", "", std::vector<std::string>{"QM", "B"}}};
  // A reference into the vector: requirements must not grow while it is used, and it is not to be
  // used after the move below.
  Requirement& sw = manifest.requirements[1];
  sw.text = "The car shall *stop*\nwithin 2 s";
  sw.rationale = "See @safety";
  sw.attributes = {{"status", "draft"}, {"asil", "B"}};
  sw.refines = {{"SYS-001", 6, 1}};
  manifest.requirements[2].refines = {{"SW-001", 9, 1}};
  manifest.requirements[2].attributes = {{"status", "obsolete"}};
  // Children are indexes into requirements, one list per requirement in the same order: SYS-001
  // (0) has SW-001 (1), which has DES-001 (2), which has none. They are set by hand, so they must
  // mirror the refines above.
  manifest.children = {{1}, {2}, {}};
  workspace.index.set_manifest(std::move(manifest), {}, std::string(kModelManifest));
  // This doc tag meets the one stage SYS-001 requires, which makes the parent "covered" in the
  // reply. The child DES-001 lacks its impl tag, yet its state is shown as "obsolete", from its
  // status.
  workspace.index.set_file("docs/a.md", {{{Stage::kDoc, "SYS-001", 1, 1}}, {}, {}});
  const json params = {{"textDocument", {{"uri", workspace.uri_of("quillmark.toml")}}},
                       {"position", {{"line", 4}, {"character", 7}}}};
  const json reply = hover(workspace, params);
  ASSERT_TRUE(reply.is_object()) << reply;
  const std::string joiner = "\xE2\x81\xA0";
  // The line break in the statement becomes two blanks and a newline, a hard break in Markdown.
  // The stamp is the first 6 digits of the fingerprint after "1:".
  EXPECT_EQ(
      "**SW-001** Brake\n\n"
      "The car shall \\*stop\\*  \nwithin 2 s\n\n"
      "*rationale:* See @" +
          joiner +
          "safety\n\n"
          "type: none  \ngroups: none  \n"
          "`status`: draft  \n`asil`: B  \n"
          "refines: `SYS-001` (covered)  \n"
          "refined by: `DES-001` (obsolete)\n\n"
          "| stage | required | evidence |\n|---|---|---|\n"
          "| doc | no | 0 |\n"
          "| impl | yes | 0 (missing) |\n"
          "| unit | no | 0 |\n"
          "| int | no | 0 |\n"
          "\nfingerprint: `1:6eab3da16e3d4418b461f27de42096b7` (stamp `6eab3d`)\n",
      reply["contents"]["value"].get<std::string>());
}

}  // namespace
}  // namespace tool::lsp
