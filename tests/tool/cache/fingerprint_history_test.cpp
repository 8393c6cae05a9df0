/*
 * Exercises a store of requirement versions, each a set of fields kept under a hex fingerprint. A
 * version goes in through remember, passes through encode and decode, and is found again by
 * fields_of, given the whole fingerprint or its first digits. change_since builds on that lookup:
 * it compares the fields found with the present ones and names those that differ. The last test
 * carries that wording into findings, whose message across runs must not depend on what the
 * history knew.
 */
#include "tool/cache/fingerprint_history.h"

#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tool/trace/review_links.h"

namespace tool {
namespace {

// A and B share their first six digits and more, so "3f2a9c" fits both; C starts differently.
const std::string kHexA = "3f2a9c00000000000000000000000001";
const std::string kHexB = "3f2a9c00000000000000000000000002";
const std::string kHexC = "77b0e100000000000000000000000003";

TEST(FingerprintHistory, RoundTripAndPrefixes) {
  FingerprintHistory history;
  EXPECT_TRUE(history.remember("SW-1", kHexA, {{"id", "SW-1"}, {"text", "old"}}));
  // False tells that this version was already held.
  EXPECT_FALSE(history.remember("SW-1", kHexA, {{"id", "SW-1"}, {"text", "old"}}));
  EXPECT_TRUE(history.remember("SW-2", kHexC, {{"id", "SW-2"}}));
  const FingerprintHistory read = FingerprintHistory::decode(history.encode());
  ASSERT_NE(nullptr, read.fields_of("3f2a9c"));
  EXPECT_EQ("old", read.fields_of("3f2a9c")->at("text"));
  EXPECT_NE(nullptr, read.fields_of(kHexC));
  // Only kHexC starts with these five digits, yet they are too few to name it; six were enough
  // above.
  EXPECT_EQ(nullptr, read.fields_of("77b0e"));
  EXPECT_EQ(nullptr, read.fields_of("000000"));

  FingerprintHistory both = read;
  both.remember("SW-3", kHexB, {{"id", "SW-3"}});
  // Two versions start with the stamp: neither is taken for it.
  EXPECT_EQ(nullptr, both.fields_of("3f2a9c"));
  EXPECT_NE(nullptr, both.fields_of("3f2a9c00000000000000000000000002"));
}

TEST(FingerprintHistory, KeepsTheNewestVersionsOfEachRequirement) {
  FingerprintHistory history;
  // Remembers one version more than is kept. Were the limit 3, fingerprints 1 to 4 would go in, 1
  // would be dropped and 2 would be the oldest left.
  for (std::size_t i = 0; i <= FingerprintHistory::kVersionsKept; ++i) {
    history.remember("SW-1", fmt::format("{:032x}", i + 1), {{"text", std::to_string(i)}});
  }
  EXPECT_EQ(nullptr, history.fields_of(fmt::format("{:032x}", 1)));
  EXPECT_NE(nullptr, history.fields_of(fmt::format("{:032x}", 2)));
}

// The file is the project's: a checkout may hold anything there.
TEST(FingerprintHistory, BytesThatAreNoHistoryAreNone) {
  // Four rows are of format 1 with one thing wrong: a short fingerprint, capitals in it, a number
  // as id, a list as field value. The last is nested deep and never closed.
  constexpr std::string_view kRows[] = {
      "",
      "not json",
      "{\"format\": 2, \"versions\": []}",
      "{\"format\": 1, \"versions\": [{\"id\": \"A\", \"hex\": \"3f2a9c\", \"fields\": {}}]}",
      "{\"format\": 1, \"versions\": [{\"id\": \"A\", \"hex\": "
      "\"3F2A9C00000000000000000000000001\","
      " \"fields\": {}}]}",
      "{\"format\": 1, \"versions\": [{\"id\": 7, \"hex\": \"3f2a9c00000000000000000000000001\","
      " \"fields\": {}}]}",
      "{\"format\": 1, \"versions\": [{\"id\": \"A\", \"hex\": "
      "\"3f2a9c00000000000000000000000001\","
      " \"fields\": {\"text\": [1]}}]}",
      "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
      "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[",
  };
  for (const auto text : kRows) {
    SCOPED_TRACE(text);
    // decode must return an empty history here, since an exception would fail the test.
    EXPECT_EQ(nullptr, FingerprintHistory::decode(text).fields_of("3f2a9c"));
  }
}

TEST(FingerprintHistory, ASuspectLinkNamesWhatChanged) {
  FingerprintHistory history;
  history.remember("SW-1", kHexA,
                   {{"id", "SW-1"}, {"text", "old"}, {"attribute.asil", "B"}, {"title", "T"}});
  // A field on one side only counts as changed: refines is new and title is gone. The equal id
  // goes unnamed, and asil loses its "attribute." prefix.
  const FingerprintFields now = {
      {"id", "SW-1"}, {"text", "new"}, {"attribute.asil", "C"}, {"refines", "SYS-1\n"}};
  EXPECT_EQ("asil changed, refines changed, text changed, title changed",
            change_since(&history, "3f2a9c", now));
  EXPECT_EQ("the fields that changed are not known", change_since(&history, "77b0e1", now));
  EXPECT_EQ("the fields that changed are not known", change_since(nullptr, "3f2a9c", now));

  // What changed depends on the cache a run had; a baseline knows a link without it.
  const Finding with{FindingCode::kSuspectLink,
                     "SW-1",
                     Stage::kImpl,
                     "a.c",
                     1,
                     1,
                     suspect_tag_message("impl", "SW-1", "3f2a9c", "77b0e1", "text changed")};
  // Differs from the finding above only in the closing words of its message, which
  // message_across_runs has to drop.
  const Finding without{FindingCode::kSuspectLink,
                        "SW-1",
                        Stage::kImpl,
                        "a.c",
                        1,
                        1,
                        suspect_tag_message("impl", "SW-1", "3f2a9c", "77b0e1",
                                            "the fields that changed are not known")};
  EXPECT_EQ(message_across_runs(with), message_across_runs(without));
  EXPECT_EQ(
      "tag [impl->SW-1@3f2a9c] was checked against another version of \"SW-1\" (now 77b0e1): "
      "check it against the requirement and run quillmark review SW-1",
      message_across_runs(with));
}

}  // namespace
}  // namespace tool
