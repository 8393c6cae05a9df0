// Any bytes as a file of any language: the first byte picks the language (its value modulo
// the number of languages, in the order of tool::Language), the rest is the file, read by
// that language's lexer and scanned for tags. check_scan lists the properties; the central
// one is that the tags reported are exactly the well-formed tags inside the comment spans
// the lexer returns, so no tag is lost inside a comment and none is taken from outside.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tests/fuzz/scan_properties.h"
#include "tool/lex/language.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const auto language = static_cast<tool::Language>(data[0] % tool::kLanguageCount);
  fuzz::check_scan(language, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  return 0;
}
