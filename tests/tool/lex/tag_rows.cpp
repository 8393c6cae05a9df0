#include "tests/tool/lex/tag_rows.h"

#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tool/scan/scan.h"

namespace tool {

std::string tag_summary(Language language, std::string_view text) {
  const TagScan scan = scan_text(language, text);
  std::vector<std::string> parts;
  for (const auto& tag : scan.tags) {
    parts.push_back(fmt::format("{}->{}@{}", stage_name(tag.stage), tag.id, tag.line));
  }
  for (const auto& malformed : scan.malformed) {
    parts.push_back(fmt::format("malformed@{}", malformed.line));
  }
  return fmt::format("{}", fmt::join(parts, " "));
}

void check_rows(Language language, std::initializer_list<TagRow> rows) {
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << language_name(language) << ": " << row.text);
    EXPECT_EQ(row.expected, tag_summary(language, row.text));
  }
}

}  // namespace tool
