/*
 * Exercises the helpers that read a JSON report, from finding a value to printing it. Looking up a
 * part that is missing raises nothing and gives one shared null; a failure comes when a typed read
 * such as as_array() or as_text() is handed a value of the wrong kind, and it names the place and
 * what was found there. Tests of such failures catch them with failure_of() and compare the whole
 * message.
 */
#include "support/json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/failure_of.h"

namespace support {
namespace {

using test::failure_of;

TEST(JsonLookup, MissingPartsAndWrongKindsGiveTheSharedNull) {
  const Json report = parse_stdout_json(R"({
    "requirements": [{"id": "REQ-1", "stages": {"impl": {"evidence": []}}}],
    "findings": [], "name": "x"})");
  // Addresses are compared rather than values, because a null made on the spot would compare equal
  // as well without being the shared one.
  const Json* const null = &null_value();
  EXPECT_EQ(&member(report["requirements"], "id"), null) << "member of an array";
  EXPECT_EQ(&member(report["name"], "id"), null) << "member of a string";
  EXPECT_EQ(&member(report, "missing"), null) << "missing member";
  // Null in, null out: this lets a chain of steps run on after a part is missing.
  EXPECT_EQ(&member(null_value(), "id"), null) << "member of null";
  EXPECT_EQ(&element(report, 0), null) << "element of an object";
  EXPECT_EQ(&element(report["findings"], 0), null) << "element past the end";
  EXPECT_EQ(&element(null_value(), 0), null) << "element of null";
  // `evidence` is empty, so step 0 already gives null and `path` is then looked up in that null.
  EXPECT_EQ(&lookup(report, {"requirements", 0, "stages", "impl", "evidence", 0, "path"}), null)
      << "chain through an empty list";
  EXPECT_EQ(&lookup(report, {"requirements", 1, "stages"}), null) << "chain past the end";
  EXPECT_EQ(lookup(report, {"requirements", 0, "id"}), "REQ-1");
  // Without steps the result is the document itself, not a copy of it.
  EXPECT_EQ(&lookup(report, {}), &report);
  EXPECT_TRUE(null_value().is_null());
}

TEST(JsonLookup, DescribeJoinsTheStepsWithArrows) {
  // A literal 0 is also a null pointer constant, so this shows that it is taken as a position,
  // just like the std::size_t at the end.
  EXPECT_EQ(describe({"requirements", 0, "stages", "impl", "evidence", std::size_t{12}}),
            "requirements → 0 → stages → impl → evidence → 12");
  EXPECT_EQ(describe({"findings"}), "findings");
  EXPECT_EQ(describe({}), "");
}

// Only a non-negative integer is one; only an integer of that value equals an
// integer; only a string equals a text.
TEST(JsonKinds, NumbersAndTextsAreToldApart) {
  struct Row {
    std::string_view json;
    std::optional<std::uint64_t> non_negative;
    bool equals_4;
    bool equals_text_4;
  };

  // The kind decides, not the numeric value: 4.0 and 4e0 are floats and therefore no integers.
  // Texts must match exactly, so a trailing space is enough to differ. The last row is 2^64 - 1,
  // the largest value the result can hold.
  const Row rows[] = {
      {"4", 4, true, false},
      {"0", 0, false, false},
      {"4.0", std::nullopt, false, false},
      {"4e0", std::nullopt, false, false},
      {"-4", std::nullopt, false, false},
      {"\"4\"", std::nullopt, false, true},
      {"\"4 \"", std::nullopt, false, false},
      {"[4]", std::nullopt, false, false},
      {"null", std::nullopt, false, false},
      {"true", std::nullopt, false, false},
      {"18446744073709551615", UINT64_MAX, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.json);
    const Json value = parse_stdout_json(row.json);
    // For a value that does not fit, the call throws before anything is compared, so a
    // `std::nullopt` in the row is really tested by the next line.
    const auto failure =
        failure_of([&] { EXPECT_EQ(as_non_negative_integer(value, "line"), row.non_negative); });
    EXPECT_EQ(failure.has_value(), !row.non_negative.has_value());
    EXPECT_EQ(equals_integer(value, 4), row.equals_4);
    EXPECT_EQ(equals_text(value, "4"), row.equals_text_4);
  }
}

TEST(JsonKinds, EqualsIntegerComparesValuesAcrossSigns) {
  struct Row {
    std::string_view json;
    std::int64_t number;
    bool equal;
  };

  // 18446744073709551615 and -1 have the same 64 bits, so a comparison after a plain cast would
  // call them equal. The last two rows are the ends of the signed range, which must still match
  // themselves.
  const Row rows[] = {
      {"-4", -4, true},
      {"-4", 4, false},
      {"4", -4, false},
      {"18446744073709551615", -1, false},
      {"9223372036854775807", INT64_MAX, true},
      {"-9223372036854775808", INT64_MIN, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.json);
    EXPECT_EQ(equals_integer(parse_stdout_json(row.json), row.number), row.equal);
  }
}

TEST(JsonKinds, TypedOperationsNameWhatTheyFoundWhere) {
  const auto array = failure_of([] { as_array(null_value(), "findings"); });
  ASSERT_TRUE(array);
  EXPECT_EQ(array->message, "expected an array at findings, found null");

  const auto text = failure_of([] { as_text(Json(4u), "requirements → 0 → type"); });
  ASSERT_TRUE(text);
  EXPECT_EQ(text->message, "expected a string at requirements → 0 → type, found 4");

  // An empty place drops the "at" part from the message instead of leaving a gap.
  const auto integer = failure_of([] { as_non_negative_integer(Json(4.0), ""); });
  ASSERT_TRUE(integer);
  EXPECT_EQ(integer->message, "expected a non-negative integer, found 4.0");

  EXPECT_EQ(as_text(Json("src/code.py"), "path"), "src/code.py");
  EXPECT_EQ(as_array(Json::array({1, 2}), "list").size(), 2u);
}

TEST(JsonKinds, ElementPastTheEndOfATakenArrayNamesLengthAndPosition) {
  const Json findings = parse_stdout_json(R"([{"code": "missing_stage"}])");
  const Json::array_t& taken = as_array(findings, "findings");
  // Unlike element(), which gives the shared null past the end, element_of() raises a failure
  // there, as position 1 of this array of length 1 shows.
  EXPECT_EQ(element_of(taken, 0, "findings")["code"], "missing_stage");
  // The failing call must remain on the next line, whose number is compared below.
  const unsigned line = __LINE__ + 1;
  const auto failure = failure_of([&] { element_of(taken, 1, "findings"); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "position 1 is past the end of findings, an array of length 1");
  EXPECT_EQ(failure->where.line(), line);
}

TEST(JsonProjections, KeepOrderAndFailAtTheFirstEntryThatDoesNotFit) {
  const Json evidence = parse_stdout_json(R"([
    {"path": "specs/Handoff.tla", "line": 4},
    {"path": "other.tla", "line": "not looked at"},
    {"path": "specs/Handoff.tla", "line": 3}])");
  const Json::array_t& taken = as_array(evidence, "evidence");
  EXPECT_EQ(paths_of(taken, "evidence"),
            (std::vector<std::string>{"specs/Handoff.tla", "other.tla", "specs/Handoff.tla"}));
  // The entry for `other.tla` has a string as its line and still does no harm: `line` is read only
  // where the path matches.
  EXPECT_EQ(lines_at_path(taken, "specs/Handoff.tla", "evidence"),
            (std::vector<std::uint64_t>{4, 3}));
  // A path that occurs nowhere gives an empty list, not a failure.
  EXPECT_TRUE(lines_at_path(taken, "absent.tla", "evidence").empty());

  struct Row {
    std::string_view name;
    std::string_view json;
    std::string message;
  };

  // The position in each message is that of the entry that does not fit: where the first entry is
  // fine, it reads 1.
  const Row rows[] = {
      {"path missing", R"([{"path": "a"}, {"line": 1}])",
       "expected a string at evidence → 1 → path, found null"},
      {"path not a string", R"([{"path": 7}])",
       "expected a string at evidence → 0 → path, found 7"},
      {"line a float", R"([{"path": "a", "line": 1}, {"path": "a", "line": 4.0}])",
       "expected a non-negative integer at evidence → 1 → line, found 4.0"},
      {"line a string", R"([{"path": "a", "line": "4"}])",
       "expected a non-negative integer at evidence → 0 → line, found \"4\""},
      {"text not a string", R"(["phase-1", null])",
       "expected a string at evidence → 1, found null"},
  };
  // The start of a row's name picks the function under test, so a new row has to begin with `path`
  // or `line`, or else it goes to texts_of().
  const auto project = [](std::string_view name, const Json::array_t& array) {
    if (name.starts_with("path")) {
      paths_of(array, "evidence");
    } else if (name.starts_with("line")) {
      lines_at_path(array, "a", "evidence");
    } else {
      texts_of(array, "evidence");
    }
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Json value = parse_stdout_json(row.json);
    const auto failure = failure_of([&] { project(row.name, as_array(value, "evidence")); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, row.message);
  }
  EXPECT_EQ(texts_of(as_array(parse_stdout_json(R"(["a", "b"])"), "ids"), "ids"),
            (std::vector<std::string>{"a", "b"}));
}

TEST(JsonShow, IsCompactJsonAndNeverThrows) {
  EXPECT_EQ(show(null_value()), "null");
  EXPECT_EQ(show(parse_stdout_json("{ \"a\" : [ 1, 4.0, -2, \"x\" ] }")),
            R"({"a":[1,4.0,-2,"x"]})");
  // The JSON library's dump() throws on invalid UTF-8 by default; show() has to replace the byte,
  // since it is used while a failure is being described.
  EXPECT_EQ(show(Json(std::string("bad \xFF"))), "\"bad \xEF\xBF\xBD\"");
}

}  // namespace
}  // namespace support
