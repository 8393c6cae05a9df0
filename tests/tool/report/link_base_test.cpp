#include "tool/report/link_base.h"

#include <string_view>

#include <gtest/gtest.h>

namespace tool {
namespace {

TEST(LinkBase, OnlyHttpHttpsAndRelativeBasesAreAllowed) {
  struct Row {
    std::string_view base;
    bool allowed;
  };

  const Row kRows[] = {
      {"", true},
      {"https://host/org/repo/blob/abc/", true},
      {"HTTP://host/", true},
      {"../browse/", true},
      {"browse/", true},
      {"//host/org/", true},
      // A ":" after a character no scheme holds is part of a relative path.
      {"docs/a:b/", true},
      {"my files:/", true},
      {"javascript:alert(1)//", false},
      {"JavaScript:alert(1)//", false},
      {"  javascript:alert(1)//", false},
      {"vbscript:x", false},
      {"data:text/html,x", false},
      {"file:///etc/", false},
      {"ftp://host/", false},
      {"https+x:", false},
      // Browsers drop tabs and line ends, and so read a scheme this check would not see.
      {"java\tscript:alert(1)", false},
      {"java\nscript:alert(1)", false},
      {"https://host/\x01", false},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.base);
    EXPECT_EQ(row.allowed, is_allowed_link_base(row.base));
  }
}

}  // namespace
}  // namespace tool
