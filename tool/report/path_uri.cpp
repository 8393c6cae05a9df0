/*
 * Percent-encodes a path byte by byte, so "é" in UTF-8 becomes "%C3%A9".
 */
#include "tool/report/path_uri.h"

#include <cctype>

#include <fmt/format.h>

namespace tool {

std::string path_uri(std::string_view path) {
  std::string uri;
  for (const char c : path) {
    // isalnum is undefined for a negative char, hence the cast.
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      uri += c;
    } else {
      uri += fmt::format("%{:02X}", byte);
    }
  }
  return uri;
}

}  // namespace tool
