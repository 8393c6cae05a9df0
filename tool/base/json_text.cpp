#include "tool/base/json_text.h"

#include <algorithm>

#include <fmt/format.h>

namespace tool {

namespace {

// Thrown by the parser callback at the first container too deep, before the parser goes in.
struct TooDeep {};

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
  // The callback sees each container as it opens, with the number of containers around it.
  const nlohmann::json::parser_callback_t limit_depth =
      [](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        const bool opens = event == nlohmann::json::parse_event_t::object_start ||
                           event == nlohmann::json::parse_event_t::array_start;
        if (opens && depth >= kMaxJsonDepth) {
          throw TooDeep{};
        }
        return true;
      };
  try {
    return nlohmann::json::parse(text.begin(), text.end(), limit_depth);
  } catch (const TooDeep&) {
    throw JsonTextError(fmt::format("{}: arrays and objects nest deeper than {} levels",
                                    place_of(text, too_deep_offset(text)), kMaxJsonDepth),
                        true);
  } catch (const nlohmann::json::parse_error& error) {
    // `byte` counts from 1 and is the last byte read.
    throw JsonTextError(fmt::format("{}: {}", place_of(text, error.byte > 0 ? error.byte - 1 : 0),
                                    reason_of(error.what())),
                        false);
  } catch (const nlohmann::json::exception& error) {
    // A number too large for a double: the parser names it, not its place.
    throw JsonTextError(reason_of(error.what()), false);
  }
}

}  // namespace tool
