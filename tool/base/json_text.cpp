#include "tool/base/json_text.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace tool {

namespace {

using Json = nlohmann::json;

// Builds the value as the parser reads it, and stops it at the first array or object too
// deep, before going in. The parser's own builder with a callback would do, but it looks
// through a container's elements each time one of them closes: quadratic in a report of
// many findings.
class BoundedBuilder : public nlohmann::json_sax<Json> {
 public:
  explicit BoundedBuilder(Json& root) : root_(root) {}

  bool null() override { return put(nullptr); }

  bool boolean(bool value) override { return put(value); }

  bool number_integer(number_integer_t value) override { return put(value); }

  bool number_unsigned(number_unsigned_t value) override { return put(value); }

  bool number_float(number_float_t value, const string_t&) override { return put(value); }

  bool string(string_t& value) override { return put(std::move(value)); }

  bool binary(binary_t& value) override { return put(std::move(value)); }

  bool start_object(std::size_t) override { return open(Json::object()); }

  bool key(string_t& key) override {
    key_ = std::move(key);
    return true;
  }

  bool end_object() override { return close(); }

  bool start_array(std::size_t) override { return open(Json::array()); }

  bool end_array() override { return close(); }

  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& error) override {
    error_ = error.what();
    error_position_ = position;
    return false;
  }

  bool too_deep() const { return too_deep_; }

  const std::string& error() const { return error_; }

  // The parser's position counts bytes from 1, at the last byte read.
  std::size_t error_offset() const { return error_position_ > 0 ? error_position_ - 1 : 0; }

 private:
  // Puts `value` where the parser is: the root, the next element or the member of the last
  // key. Only the containers still open are held, and none of them is an element of an array
  // while that array grows, so the pointers stay valid.
  Json* place(Json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    Json& member = parent[key_];
    member = std::move(value);
    return &member;
  }

  bool put(Json value) {
    place(std::move(value));
    return true;
  }

  bool open(Json container) {
    if (open_.size() >= static_cast<std::size_t>(kMaxJsonDepth)) {
      too_deep_ = true;
      return false;
    }
    open_.push_back(place(std::move(container)));
    return true;
  }

  bool close() {
    open_.pop_back();
    return true;
  }

  Json& root_;
  std::vector<Json*> open_;
  string_t key_;
  bool too_deep_ = false;
  std::string error_;
  std::size_t error_position_ = 0;
};

// "line L, column C" of the byte at `offset`, from 1; columns count bytes, as the parser's.
std::string place_of(std::string_view text, std::size_t offset) {
  const std::string_view before = text.substr(0, std::min(offset, text.size()));
  const std::size_t line_start = before.rfind('\n');
  return fmt::format(
      "line {}, column {}", 1 + std::count(before.begin(), before.end(), '\n'),
      1 + before.size() - (line_start == std::string_view::npos ? 0 : line_start + 1));
}

// The offset of the bracket that opens level kMaxJsonDepth + 1, outside strings. Only asked
// once the parser has stopped there, so the strings before it are whole.
std::size_t too_deep_offset(std::string_view text) {
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if ((c == '[' || c == '{') && ++depth > kMaxJsonDepth) {
      return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return text.size();
}

// The parser's words without its "[json.exception.parse_error.101] " head, and without the
// "parse error at line 1, column 6: " that follows it in a syntax error, as the place is
// given apart.
std::string reason_of(std::string_view what) {
  if (const auto tag_end = what.find("] "); tag_end != std::string_view::npos) {
    what.remove_prefix(tag_end + 2);
  }
  if (const auto place_end = what.find(": ");
      what.starts_with("parse error") && place_end != std::string_view::npos) {
    what.remove_prefix(place_end + 2);
  }
  return std::string(what);
}

}  // namespace

nlohmann::json parse_json_text(std::string_view text) {
  Json root;
  BoundedBuilder builder(root);
  if (Json::sax_parse(text.begin(), text.end(), &builder)) {
    // The parser takes a NUL byte for the end of its input. A NUL is never valid JSON, and
    // one in a string is refused, so one it let pass stands after a whole value.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
      throw JsonTextError(
          fmt::format("{}: unexpected NUL byte after the value", place_of(text, nul)), false);
    }
    return root;
  }
  if (builder.too_deep()) {
    throw JsonTextError(fmt::format("{}: arrays and objects nest deeper than {} levels",
                                    place_of(text, too_deep_offset(text)), kMaxJsonDepth),
                        true);
  }
  throw JsonTextError(
      fmt::format("{}: {}", place_of(text, builder.error_offset()), reason_of(builder.error())),
      false);
}

}  // namespace tool
