#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace tool::lsp {

// How a position's character counts along its line. The protocol counts UTF-16 code units
// unless the client offers UTF-8 at initialisation; our texts are UTF-8 bytes.
enum class PositionEncoding { kUtf16, kUtf8 };

// A place in a text as the protocol gives it: both 0-based, the character in the units of
// the agreed encoding.
struct TextPosition {
  std::size_t line = 0;
  std::size_t character = 0;

  friend bool operator==(const TextPosition&, const TextPosition&) = default;
};

struct TextRange {
  TextPosition start;
  TextPosition end;

  friend bool operator==(const TextRange&, const TextRange&) = default;
};

// How many units of `encoding` the bytes of `text` take. A four-byte UTF-8 sequence (an emoji)
// is two UTF-16 units; a byte that is no valid lead counts as one character, as an editor
// shows it as U+FFFD.
std::size_t units_in(std::string_view text, PositionEncoding encoding);

// How many bytes from the start of `line` the first `units` units cover, never splitting a
// UTF-8 sequence (a position inside a surrogate pair lands before it) and never past the
// line's end, as the protocol wants a character past the end to mean the end.
std::size_t bytes_for_units(std::string_view line, std::size_t units, PositionEncoding encoding);

// The byte offset in `line` of a 1-based column that counts characters (UTF-8 sequences), as
// tags give their columns; the line's end when the column lies past it.
std::size_t bytes_for_column(std::string_view line, std::size_t column);

// Where each line of a text starts. "\n", "\r\n" and a lone "\r" each end a line, as they do
// for the protocol and for tags.
class LineIndex {
 public:
  explicit LineIndex(std::string_view text);

  std::size_t line_count() const { return starts_.size(); }

  // The text of line `line` (0-based) without its line end; empty past the last line.
  std::string_view line_text(std::string_view text, std::size_t line) const;

  // The byte offset of `position`: a line past the end gives the text's end, a character
  // past the line's end the line's end.
  std::size_t offset_of(std::string_view text, TextPosition position,
                        PositionEncoding encoding) const;

  // The position of byte `offset`.
  TextPosition position_of(std::string_view text, std::size_t offset,
                           PositionEncoding encoding) const;

 private:
  std::vector<std::size_t> starts_;
};

}  // namespace tool::lsp
