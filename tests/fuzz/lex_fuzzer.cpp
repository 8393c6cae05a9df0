// Any bytes as a file of any language: the first byte picks the language (its value modulo
// the number of languages, in the order of tool::Language), the rest is the file, read by
// that language's lexer and scanned for tags. check_scan lists the properties; the central
// one is that the tags reported are exactly the well-formed tags inside the comment spans
// the lexer returns, so no tag is lost inside a comment and none is taken from outside. The
// same bytes' code outline keeps its blocks inside the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <fmt/format.h>

#include "tests/fuzz/scan_properties.h"
#include "tests/fuzz/violated.h"
#include "tool/lex/code_outline.h"
#include "tool/lex/language.h"

namespace {

// How many lines' blocks are looked for: each may read to the end of the text.
constexpr std::size_t kOutlinedLines = 200;

// The blocks that test cases' definitions open, which decide whose a tag is: each starts at
// its line and ends inside the text, its trailing comments at or after its end.
void check_outline(tool::Language language, std::string_view text) {
  const tool::CodeOutline outline(language, text);
  for (std::size_t line = 1; line <= std::min(outline.line_count(), kOutlinedLines); ++line) {
    const auto block = outline.block_at(line);
    fuzz::require(!block || (block->first == line && line <= block->last &&
                             block->last <= block->trailing_last &&
                             block->trailing_last <= outline.line_count()),
                  fmt::format("the block at line {} lies inside the text", line));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const auto language = static_cast<tool::Language>(data[0] % tool::kLanguageCount);
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  fuzz::check_scan(language, text);
  check_outline(language, text);
  return 0;
}
