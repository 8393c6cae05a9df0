#include "tool/lsp/positions.h"

#include <algorithm>

namespace tool::lsp {

namespace {

bool is_continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// The length of the character starting at `at`; a byte that starts no complete UTF-8 sequence
// is a character of its own, as an editor shows it as U+FFFD.
std::size_t character_length(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t expected = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  std::size_t length = 1;
  while (length < expected && at + length < text.size() &&
         is_continuation(static_cast<unsigned char>(text[at + length]))) {
    ++length;
  }
  return length == expected ? length : 1;
}

// The UTF-16 units of a character of `length` bytes: only those past U+FFFF, which UTF-8
// writes in four bytes, need a surrogate pair.
std::size_t utf16_units(std::size_t length) {
  return length == 4 ? 2 : 1;
}

}  // namespace

std::size_t units_in(std::string_view text, PositionEncoding encoding) {
  if (encoding == PositionEncoding::kUtf8) {
    return text.size();
  }
  std::size_t units = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = character_length(text, at);
    units += utf16_units(length);
    at += length;
  }
  return units;
}

std::size_t bytes_for_units(std::string_view line, std::size_t units, PositionEncoding encoding) {
  if (encoding == PositionEncoding::kUtf8) {
    // A client counting bytes may still point inside a sequence; move back to its start.
    std::size_t at = std::min(units, line.size());
    while (at > 0 && at < line.size() && is_continuation(static_cast<unsigned char>(line[at]))) {
      --at;
    }
    return at;
  }
  std::size_t at = 0;
  std::size_t counted = 0;
  while (at < line.size()) {
    const std::size_t length = character_length(line, at);
    if (counted + utf16_units(length) > units) {
      break;
    }
    counted += utf16_units(length);
    at += length;
  }
  return at;
}

std::size_t bytes_for_column(std::string_view line, std::size_t column) {
  std::size_t at = 0;
  for (std::size_t counted = 1; counted < column && at < line.size(); ++counted) {
    at += character_length(line, at);
  }
  return at;
}

LineIndex::LineIndex(std::string_view text) {
  starts_.push_back(0);
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
      ++at;
    }
    if (text[at] == '\n' || text[at] == '\r') {
      starts_.push_back(at + 1);
    }
  }
}

std::string_view LineIndex::line_text(std::string_view text, std::size_t line) const {
  if (line >= starts_.size()) {
    return {};
  }
  const std::size_t begin = starts_[line];
  std::size_t end = line + 1 < starts_.size() ? starts_[line + 1] : text.size();
  while (end > begin && (text[end - 1] == '\n' || text[end - 1] == '\r')) {
    --end;
  }
  return text.substr(begin, end - begin);
}

std::size_t LineIndex::offset_of(std::string_view text, TextPosition position,
                                 PositionEncoding encoding) const {
  if (position.line >= starts_.size()) {
    return text.size();
  }
  return starts_[position.line] +
         bytes_for_units(line_text(text, position.line), position.character, encoding);
}

TextPosition LineIndex::position_of(std::string_view text, std::size_t offset,
                                    PositionEncoding encoding) const {
  offset = std::min(offset, text.size());
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
  const auto line = static_cast<std::size_t>(after - starts_.begin()) - 1;
  const std::string_view line_text_here = line_text(text, line);
  const std::size_t in_line = std::min(offset - starts_[line], line_text_here.size());
  return {line, units_in(line_text_here.substr(0, in_line), encoding)};
}

}  // namespace tool::lsp
