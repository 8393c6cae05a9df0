// Any bytes as JSON that the tool reads (reports, protocol messages), parsed by
// tool::parse_json_text. Properties:
// - it returns a value or throws JsonTextError, and nothing else;
// - it takes exactly the texts that json_model takes with 128 levels of nesting, but for a
//   byte order mark at the very start, which the parser skips; and gives the same value with
//   the same number kinds;
// - a refusal names a line and column inside the text, or just past its end;
// - a text the model takes with no depth limit is refused as too deep, and a refusal as too
//   deep names an opening bracket (the parser stops there, so what follows may be invalid).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "tests/fuzz/json_model.h"
#include "tests/fuzz/violated.h"
#include "tool/base/json_text.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The offset that "line L, column C: " names, which must be a byte of `text` or the place
// just past a line's end; columns count bytes.
std::size_t checked_place(std::string_view text, const std::string& message) {
  unsigned long line = 0;
  unsigned long column = 0;
  const bool read = std::sscanf(message.c_str(), "line %lu, column %lu: ", &line, &column) == 2;
  fuzz::require(read, "the refusal starts with a line and a column");
  std::size_t start = 0;
  for (unsigned long current = 1; current < line; ++current) {
    start = text.find('\n', start);
    fuzz::require(start != std::string_view::npos, "the refusal's line is in the text");
    ++start;
  }
  const std::size_t end = std::min(text.find('\n', start), text.size());
  if (line < 1 || column < 1 || column > end - start + 1) {
    fuzz::violated(fmt::format("the refusal's place is outside the text: {}", message));
  }
  return start + column - 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string_view modelled = text.starts_with(kByteOrderMark) ? text.substr(3) : text;
  const auto expected = fuzz::read_json_model(modelled, tool::kMaxJsonDepth);
  try {
    const nlohmann::json parsed = tool::parse_json_text(text);
    if (!expected) {
      fuzz::violated(fmt::format("an invalid text was taken as {}", parsed.dump()));
    }
    if (parsed != *expected || !fuzz::same_kinds(parsed, *expected)) {
      fuzz::violated(fmt::format("read {}, the model {}", parsed.dump(), expected->dump()));
    }
  } catch (const tool::JsonTextError& error) {
    if (expected) {
      fuzz::violated(fmt::format("a valid text was refused: {}", error.what()));
    }
    const std::size_t place = checked_place(text, error.what());
    if (!error.too_deep() && fuzz::read_json_model(modelled, 1 << 20)) {
      fuzz::violated(fmt::format("a text only too deep was refused otherwise: {}", error.what()));
    }
    if (error.too_deep() && place < text.size() && text[place] != '[' && text[place] != '{') {
      fuzz::violated(fmt::format("the refusal as too deep names no bracket: {}", error.what()));
    }
  }
  return 0;
}
