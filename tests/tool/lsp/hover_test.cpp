#include "tool/lsp/hover.h"

#include <string>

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
  const tool_test::ScratchDir project;
  project.write("quillmark.toml", kManifest);
  Workspace workspace{ProjectIndex(project.path()), {}, PositionEncoding::kUtf16};
  workspace.index.set_manifest(parse_manifest(kManifest), {}, std::string(kManifest));
  const json params = {{"textDocument", {{"uri", workspace.uri_of("quillmark.toml")}}},
                       {"position", {{"line", 3}, {"character", 8}}}};
  const json reply = hover(workspace, params);
  ASSERT_TRUE(reply.is_object()) << reply;
  const std::string joiner = "\xE2\x81\xA0";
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

}  // namespace
}  // namespace tool::lsp
