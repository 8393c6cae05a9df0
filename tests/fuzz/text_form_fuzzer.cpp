// Any bytes as an output stream, turned into its text form. Properties:
// - the text is well-formed UTF-8;
// - well-formed input comes back unchanged;
// - the text is exactly what a second, plainer decoder (fuzz::utf8) gives when it puts one
//   U+FFFD in place of each maximal invalid subpart.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/text.h"
#include "tests/fuzz/utf8.h"
#include "tests/fuzz/violated.h"

namespace {

std::string expected_text(std::string_view bytes) {
  std::string text;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t length = fuzz::utf8::sequence_length(bytes, at);
    if (length > 0) {
      text.append(bytes.substr(at, length));
      at += length;
    } else {
      text.append(fuzz::utf8::kReplacement);
      at += fuzz::utf8::maximal_subpart(bytes, at);
    }
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string text = support::text_form(bytes);
  fuzz::require(fuzz::utf8::is_valid(text), "the text form is well-formed UTF-8");
  if (fuzz::utf8::is_valid(bytes)) {
    fuzz::require(text == bytes, "well-formed input comes back unchanged");
  }
  fuzz::require(text == expected_text(bytes),
                "one U+FFFD replaces each maximal invalid subpart, the rest is kept");
  return 0;
}
