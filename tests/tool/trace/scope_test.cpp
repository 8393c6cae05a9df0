#include "tool/trace/scope.h"

#include <string_view>

#include <gtest/gtest.h>

#include "tool/manifest/manifest.h"

namespace tool {
namespace {

const Manifest& sample() {
  static const Manifest manifest = parse_manifest(
      "[[requirements]]\nid = \"A\"\ntype = \"FR\"\nrequired_stages = []\n"
      "[[requirements]]\nid = \"B\"\ntype = \"NFR\"\nrequired_stages = []\n"
      "[[requirements]]\nid = \"C\"\ntype = \"FR\"\nrequired_stages = []\n"
      "[[groups]]\nname = \"g\"\nrequirements = [\"C\", \"B\"]\n");
  return manifest;
}

TEST(Scope, UnionOfGroupsAndIdsThenTypeIntersects) {
  struct Row {
    ScopeRequest request;
    std::vector<std::string> effective;
  };

  const Row kRows[] = {
      {{}, {"A", "B", "C"}},
      {{{"g"}, {}, {}}, {"C", "B"}},
      {{{"g"}, {"A", "B"}, {}}, {"C", "B", "A"}},
      {{{}, {"B", "A", "B"}, {}}, {"B", "A"}},
      {{{}, {}, "FR"}, {"A", "C"}},
      {{{"g"}, {}, "FR"}, {"C"}},
      {{{}, {"B"}, "FR"}, {}},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(testing::Message()
                 << "groups " << row.request.groups.size() << " ids " << row.request.ids.size());
    EXPECT_EQ(row.effective, resolve_scope(sample(), row.request).effective_ids);
  }
}

TEST(Scope, UndeclaredNamesAreInvalidArguments) {
  struct Row {
    ScopeRequest request;
    std::string_view message;
  };

  const Row kRows[] = {
      {{{"does-not-exist"}, {}, {}}, "unknown group \"does-not-exist\" (declared groups: g)"},
      {{{}, {"REQ-NOPE-1"}, {}},
       "unknown requirement \"REQ-NOPE-1\" (declared requirements: A, B, C)"},
      {{{}, {}, "X"}, "unknown type \"X\" (declared types: FR, NFR)"},
      {{{"G"}, {}, {}}, "unknown group \"G\"; did you mean \"g\"?"},
      {{{}, {"B", "a"}, {}}, "unknown requirement \"a\"; did you mean \"A\"?"},
      {{{}, {}, "NFT"}, "unknown type \"NFT\"; did you mean \"NFR\"?"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.message);
    try {
      resolve_scope(sample(), row.request);
      ADD_FAILURE() << "no error";
    } catch (const InvalidArgument& error) {
      EXPECT_EQ(row.message, error.what());
    }
  }
}

}  // namespace
}  // namespace tool
