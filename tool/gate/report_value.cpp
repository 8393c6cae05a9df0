/*
 * Walks a parsed report while keeping track of where each value stands. A step down by key or
 * index yields a new ReportValue that shares the file and extends the pointer, and the typed
 * readers check the kind before they touch the value. Failures run through fail, which puts the
 * file's name and the pointer before the message; fail_kind adds what was expected and what was
 * found.
 */
#include "tool/gate/report_value.h"

#include <fmt/format.h>

#include "tool/manifest/errors.h"

namespace tool {

namespace {

// A value as a message quotes it: scalars as written, long strings cut, containers by kind,
// as they may be large.
std::string shown(const nlohmann::json& value) {
  constexpr std::size_t kShownLength = 40;
  if (value.is_object()) {
    return "an object";
  }
  if (value.is_array()) {
    return "an array";
  }
  if (value.is_string() && value.get_ref<const std::string&>().size() > kShownLength) {
    // The cut counts bytes and may split a UTF-8 character; the replace handler then writes a
    // replacement character where a strict dump would throw. A string of 40 bytes is still shown
    // whole.
    const std::string cut = value.get_ref<const std::string&>().substr(0, kShownLength);
    return nlohmann::json(cut).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
           "...";
  }
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A key as a JSON pointer writes it: "~" as "~0", "/" as "~1".
std::string pointer_step(std::string_view key) {
  std::string step;
  for (const char c : key) {
    // Each character is escaped once, in a single pass, so "a/b" becomes "a~1b" and a key "~1"
    // becomes "~01", not to be mistaken for "/".
    step += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
  }
  return step;
}

}  // namespace

const nlohmann::json* ReportValue::member(std::string_view key) const {
  if (!value_->is_object()) {
    fail_kind("an object");
  }
  const auto& object = value_->get_ref<const nlohmann::json::object_t&>();
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &found->second;
}

// Unlike find, this hands a null member on as a value, so a later text() or flag() reports it as
// the wrong kind, not as missing.
ReportValue ReportValue::at(std::string_view key) const {
  const nlohmann::json* value = member(key);
  if (value == nullptr) {
    fail(fmt::format("the member \"{}\" is missing", key));
  }
  return {file_, *value, pointer_ + "/" + pointer_step(key)};
}

std::optional<ReportValue> ReportValue::find(std::string_view key) const {
  const nlohmann::json* value = member(key);
  if (value == nullptr || value->is_null()) {
    return std::nullopt;
  }
  return ReportValue(file_, *value, pointer_ + "/" + pointer_step(key));
}

std::vector<ReportValue> ReportValue::elements() const {
  if (!value_->is_array()) {
    fail_kind("an array");
  }
  std::vector<ReportValue> elements;
  elements.reserve(value_->size());
  for (std::size_t i = 0; i < value_->size(); ++i) {
    // Indexes count from 0, as JSON pointers do: the fourth finding is "/findings/3".
    elements.push_back({file_, (*value_)[i], fmt::format("{}/{}", pointer_, i)});
  }
  return elements;
}

const std::string& ReportValue::text() const {
  if (!value_->is_string()) {
    fail_kind("a string");
  }
  // The reference points into the shared document and holds as long as some ReportValue or other
  // owner keeps that file alive.
  return value_->get_ref<const std::string&>();
}

std::optional<std::string> ReportValue::optional_text() const {
  if (value_->is_null()) {
    return std::nullopt;
  }
  if (!value_->is_string()) {
    fail_kind("a string or null");
  }
  return value_->get<std::string>();
}

std::vector<std::string> ReportValue::texts() const {
  std::vector<std::string> texts;
  for (const ReportValue& element : elements()) {
    texts.push_back(element.text());
  }
  return texts;
}

bool ReportValue::flag() const {
  if (!value_->is_boolean()) {
    fail_kind("true or false");
  }
  return value_->get<bool>();
}

// Negative numbers are not stored as unsigned, so -3 is refused whatever `least` is; with `least`
// 1, 0 is refused too.
std::size_t ReportValue::whole_number(std::size_t least, std::string_view noun) const {
  // A report writes whole numbers without a fraction or exponent: 1.0 is no line.
  if (!value_->is_number_unsigned() || value_->get<std::uint64_t>() < least) {
    fail_kind(fmt::format("{} (a whole number from {})", noun, least));
  }
  return value_->get<std::size_t>();
}

void ReportValue::fail(std::string_view what) const {
  // The whole document's pointer is empty; a lone "/" would name a member "".
  throw InvalidArgument(pointer_.empty() ? fmt::format("{}: {}", file_->name, what)
                                         : fmt::format("{}: {}: {}", file_->name, pointer_, what));
}

void ReportValue::fail_kind(std::string_view expected) const {
  fail(fmt::format("expected {}, found {}", expected, shown(*value_)));
}

}  // namespace tool
