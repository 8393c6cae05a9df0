#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tool {

// The deepest nesting of arrays and objects taken in JSON the tool reads. A report nests six
// levels, a protocol message about a dozen; deeper text is refused before it is built, as
// the reader's values copy, compare and print themselves by recursion.
inline constexpr int kMaxJsonDepth = 128;

// JSON text that was not taken: not JSON, or nested deeper than kMaxJsonDepth. what() reads
// "line 1, column 6: ...", the place first.
class JsonTextError : public std::runtime_error {
 public:
  JsonTextError(const std::string& message, bool too_deep)
      : std::runtime_error(message), too_deep_(too_deep) {}

  bool too_deep() const { return too_deep_; }

 private:
  bool too_deep_;
};

// Parses `text` as one JSON value, whitespace around it allowed. Throws JsonTextError. The
// parser stops at the first array or object too deep, so hostile text never makes a value
// deeper than the limit, whatever its size.
nlohmann::json parse_json_text(std::string_view text);

}  // namespace tool
