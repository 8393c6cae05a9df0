#include "tests/tool/lex/tag_rows.h"

#include <bitset>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tool/scan/scan.h"

namespace tool {

std::string tag_summary(Language language, std::string_view text) {
  const StageTable stages;
  const TagScan scan = scan_text(language, text, stages);
  std::vector<std::string> parts;
  for (const auto& tag : scan.tags) {
    parts.push_back(fmt::format("{}->{}@{}", stages.name(tag.stage), tag.id, tag.line));
  }
  for (const auto& malformed : scan.malformed) {
    parts.push_back(fmt::format("malformed@{}", malformed.line));
  }
  return fmt::format("{}", fmt::join(parts, " "));
}

namespace {

// The languages whose rows were checked in this run of the binary.
std::bitset<kLanguageCount>& languages_with_rows() {
  static std::bitset<kLanguageCount> checked;
  return checked;
}

// A run of the whole binary (ctest runs it once so, beside each test alone) checks that every
// language of the table has a test table: a new row cannot land without one.
class EveryLanguageHasRows final : public testing::Environment {
 public:
  void TearDown() override {
    if (GTEST_FLAG_GET(filter) != "*") {
      return;
    }
    for (const LanguageRow& row : languages()) {
      EXPECT_TRUE(languages_with_rows()[static_cast<std::size_t>(row.language)])
          << "no test table checks the rows of " << row.name
          << ": add one with check_rows(Language::..., {...})";
    }
  }
};

[[maybe_unused]] testing::Environment* const kEveryLanguageHasRows =
    testing::AddGlobalTestEnvironment(new EveryLanguageHasRows);

}  // namespace

void check_rows(Language language, std::initializer_list<TagRow> rows) {
  languages_with_rows().set(static_cast<std::size_t>(language));
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << language_name(language) << ": " << row.text);
    EXPECT_EQ(row.expected, tag_summary(language, row.text));
  }
}

}  // namespace tool
