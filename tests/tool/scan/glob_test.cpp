/*
 * Checks that a glob has to match a whole path, not a part of it, and that a list of such patterns
 * excludes a path when one of them matches.
 */
#include "tool/scan/glob.h"

#include <string_view>

#include <gtest/gtest.h>

namespace tool {
namespace {

TEST(Glob, StarStaysInOneNameAndDoubleStarSpansNames) {
  struct Row {
    std::string_view pattern, path;
    bool matches;
  };

  constexpr Row kRows[] = {
      {"docs/plans/*", "docs/plans/OLD-PLAN.md", true},
      {"docs/plans/*", "docs/plans/a/b.md", false},
      {"docs/plans/*", "docs/plans", false},
      {"docs/*.md", "docs/a.md", true},
      {"docs/*.md", "docs/a.rs", false},
      {"*.md", "docs/a.md", false},
      {"**/*.md", "a.md", true},
      {"**/*.md", "docs/deep/a.md", true},
      {"**/generated/**", "src/generated/x.rs", true},
      {"**/generated/**", "src/generated", false},
      {"docs/**", "docs/a/b/c", true},
      {"src/?.rs", "src/a.rs", true},
      {"src/?.rs", "src/ab.rs", false},
      {"src?a.rs", "src/a.rs", false},
      {"build", "build", true},
      {"build", "build2", false},
      {"a*b*c", "axxbyyc", true},
      {"a*b*c", "ax/byyc", false},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(testing::Message() << row.pattern << " ~ " << row.path);
    EXPECT_EQ(row.matches, glob_match(row.pattern, row.path));
  }
}

TEST(Glob, ExcludeListIgnoresDotSlashAndTrailingSlash) {
  // "./vendor/" has to act as "vendor", the form in which the path is given.
  const ExcludeList exclude({"./vendor/", "docs/plans/*"});
  EXPECT_TRUE(exclude.excludes("vendor"));
  EXPECT_TRUE(exclude.excludes("docs/plans/OLD-PLAN.md"));
  EXPECT_FALSE(exclude.excludes("docs/design.md"));
}

}  // namespace
}  // namespace tool
