#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tool {

// A JSON report read from a file, and what messages call it ("merge \"2.json\"").
struct ReportFile {
  std::string name;
  nlohmann::json json;
};

// A value of a report and its place, a JSON pointer such as "/findings/3/line". Each read
// checks the value's kind and range and throws InvalidArgument naming the file, the pointer
// and the value found otherwise: a report from another tool, an older version or a hand's
// edit is told apart from a fault of this one.
class ReportValue {
 public:
  // The whole document of `file`.
  explicit ReportValue(std::shared_ptr<const ReportFile> file)
      : file_(std::move(file)), value_(&file_->json) {}

  const nlohmann::json& json() const { return *value_; }

  // "" for the whole document.
  const std::string& pointer() const { return pointer_; }

  // The member `key` of an object; missing, it is a fault.
  ReportValue at(std::string_view key) const;
  // The member `key` of an object, or nothing when it is missing or null.
  std::optional<ReportValue> find(std::string_view key) const;
  // The elements of an array.
  std::vector<ReportValue> elements() const;

  const std::string& text() const;
  // A string or null.
  std::optional<std::string> optional_text() const;
  // Every element of an array of strings.
  std::vector<std::string> texts() const;
  bool flag() const;
  // A whole number from `least` on (0 for a count, 1 for a line); `noun` names what it is
  // ("a line number") in the message.
  std::size_t whole_number(std::size_t least, std::string_view noun) const;

  // Throws the InvalidArgument that names this value's place: "merge \"2.json\":
  // /shard/index: `what`" (without a pointer for the whole document).
  [[noreturn]] void fail(std::string_view what) const;

 private:
  ReportValue(std::shared_ptr<const ReportFile> file, const nlohmann::json& value,
              std::string pointer)
      : file_(std::move(file)), value_(&value), pointer_(std::move(pointer)) {}

  // The member `key` of an object, or null when there is none.
  const nlohmann::json* member(std::string_view key) const;
  [[noreturn]] void fail_kind(std::string_view expected) const;

  std::shared_ptr<const ReportFile> file_;
  const nlohmann::json* value_;
  std::string pointer_;
};

}  // namespace tool
