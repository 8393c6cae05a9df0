#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "harness/source_location.h"

namespace support {

// A parsed report. Numbers keep their kind: number_unsigned for non-negative
// integers, number_integer for negative ones, number_float for the rest.
using Json = nlohmann::json;

// Parses `stdout_bytes` as exactly one JSON value with optional whitespace around
// it, nesting at most 128 levels. Fails the case with the reader's error, which
// names the line and column.
Json parse_stdout_json(std::string_view stdout_bytes,
                       harness::SourceLocation where = harness::SourceLocation::current());

// One step of a lookup chain into a report: a member's key or an element's position.
class Step {
 public:
  Step(const char* key) : step_(std::string_view(key)) {}

  Step(std::string_view key) : step_(key) {}

  Step(int position) : step_(static_cast<std::size_t>(position)) {}

  Step(std::size_t position) : step_(position) {}

  const std::variant<std::string_view, std::size_t>& value() const { return step_; }

 private:
  std::variant<std::string_view, std::size_t> step_;
};

using Steps = std::initializer_list<Step>;

// The shared null that lookups return for what is missing; never modified.
const Json& null_value();

// Member by key: null when `value` is not an object or has no such member.
const Json& member(const Json& value, std::string_view key);

// Element by position: null when `value` is not an array or is too short.
const Json& element(const Json& value, std::size_t position);

// Follows `steps` from `root`; never fails, a missing part reads as null.
const Json& lookup(const Json& root, Steps steps);

// The chain as people read it: "requirements → 0 → stages".
std::string describe(Steps steps);

// The typed operations. Each fails the case when the value is of another kind;
// `what` names the value in the failure text (a chain from describe(), say).
const Json::array_t& as_array(const Json& value, std::string_view what,
                              harness::SourceLocation where = harness::SourceLocation::current());
// The value at `steps` from `root`, taken as an array; the failure names the chain.
const Json::array_t& array_at(const Json& root, Steps steps,
                              harness::SourceLocation where = harness::SourceLocation::current());
const Json& element_of(const Json::array_t& array, std::size_t position, std::string_view what,
                       harness::SourceLocation where = harness::SourceLocation::current());
const std::string& as_text(const Json& value, std::string_view what,
                           harness::SourceLocation where = harness::SourceLocation::current());
std::uint64_t as_non_negative_integer(
    const Json& value, std::string_view what,
    harness::SourceLocation where = harness::SourceLocation::current());

// The yes-or-no comparisons: false for every other kind of value.
bool equals_text(const Json& value, std::string_view text);
bool equals_integer(const Json& value, std::int64_t number);

// The projections over a taken array of evidence entries or strings; each keeps the
// order and fails the case at the first entry that does not fit.
// `path` of every entry, as text.
std::vector<std::string> paths_of(
    const Json::array_t& evidence, std::string_view what,
    harness::SourceLocation where = harness::SourceLocation::current());
// `line` of every entry whose `path` equals `path`, as a non-negative integer.
std::vector<std::uint64_t> lines_at_path(
    const Json::array_t& evidence, std::string_view path, std::string_view what,
    harness::SourceLocation where = harness::SourceLocation::current());
// Every element, as text.
std::vector<std::string> texts_of(
    const Json::array_t& strings, std::string_view what,
    harness::SourceLocation where = harness::SourceLocation::current());

// A value as it appears in failure texts: compact JSON, null for what is missing.
std::string show(const Json& value);

}  // namespace support
