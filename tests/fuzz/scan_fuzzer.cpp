// Any bytes as a file of one comment family (SCANNED_FAMILY, set by the build), read by
// the family's generic lexer and scanned for tags; check_scan lists the properties.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tests/fuzz/scan_properties.h"
#include "tool/lex/family.h"
#include "tool/lex/language.h"

namespace {

const tool::Language kFamily = tool::generic_language(*tool::parse_family(SCANNED_FAMILY));

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::check_scan(kFamily, std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
