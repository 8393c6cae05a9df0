#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace tool {

// The line of a byte offset in a text, found by a binary search over the offsets where lines
// start: a file with a hundred thousand elements asks once per element.
class LineIndex {
 public:
  explicit LineIndex(std::string_view text);

  // The 1-based line that holds `offset`; an offset past the end is on the last line, a
  // negative one (pugixml's "not known") on the first.
  std::size_t line_of(std::ptrdiff_t offset) const;

 private:
  std::vector<std::size_t> starts_;
};

}  // namespace tool
