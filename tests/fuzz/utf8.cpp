/*
 * Decodes, checks and writes UTF-8 one sequence at a time. sequence_length alone judges what is
 * well formed: is_valid steps through a text by its results, and maximal_subpart asks it, through
 * completable, how many bytes of a broken sequence belong together. append goes the other way,
 * from code point to bytes. sequence_length and maximal_subpart need `at` to be below the size.
 */
#include "tests/fuzz/utf8.h"

#include <algorithm>
#include <string>

namespace fuzz::utf8 {

std::size_t sequence_length(std::string_view bytes, std::size_t at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  if (lead < 0x80) {
    return 1;
  }
  std::size_t length = 0;
  char32_t code_point = 0;
  char32_t smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code_point = lead & 0x1Fu;
    smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code_point = lead & 0x0Fu;
    smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code_point = lead & 0x07u;
    smallest = 0x10000;
  } else {
    // A continuation byte (0x80 to 0xBF) or 0xF8 and above cannot lead a sequence.
    return 0;
  }
  if (bytes.size() - at < length) {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[at + i]);
    if ((byte & 0xC0) != 0x80) {
      return 0;
    }
    // Each continuation byte adds six bits: E2 82 AC gives 0x2, 0x82, then 0x20AC.
    code_point = (code_point << 6) | (byte & 0x3Fu);
  }
  const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
  // `smallest` refuses overlong forms: C0 AF decodes to 0x2F, which is below 0x80 and belongs in
  // one byte.
  if (code_point < smallest || code_point > 0x10FFFF || surrogate) {
    return 0;
  }
  return length;
}

bool is_valid(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t length = sequence_length(bytes, at);
    if (length == 0) {
      return false;
    }
    at += length;
  }
  return true;
}

namespace {

// Whether `prefix` can be completed to one well-formed sequence. Past the second byte only
// "any continuation byte" is asked, and every lead's range for the second byte holds 0x80
// or 0xBF, so trying those two at each missing place is enough.
bool completable(std::string prefix) {
  // No sequence is longer than four bytes, so the recursion ends here.
  if (prefix.size() >= 4) {
    return sequence_length(prefix, 0) == prefix.size();
  }
  if (sequence_length(prefix, 0) == prefix.size()) {
    return true;
  }
  for (const char next : {'\x80', '\xBF'}) {
    if (completable(prefix + next)) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::size_t maximal_subpart(std::string_view bytes, std::size_t at) {
  // Tries the longest prefix first. For E2 82 41, three bytes cannot be completed but E2 82 can,
  // so the result is 2.
  for (std::size_t length = std::min<std::size_t>(3, bytes.size() - at); length > 1; --length) {
    if (completable(std::string(bytes.substr(at, length)))) {
      return length;
    }
  }
  // At least 1 even for a byte that starts nothing, so a caller stepping by the result moves on.
  return 1;
}

// Does not check the code point; surrogates and values above 0x10FFFF are the caller's to rule
// out.
void append(std::string& out, char32_t code_point) {
  const auto byte = [&](char32_t bits) { out.push_back(static_cast<char>(bits)); };
  if (code_point < 0x80) {
    byte(code_point);
  } else if (code_point < 0x800) {
    byte(0xC0 | (code_point >> 6));
    byte(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    byte(0xE0 | (code_point >> 12));
    byte(0x80 | ((code_point >> 6) & 0x3F));
    byte(0x80 | (code_point & 0x3F));
  } else {
    byte(0xF0 | (code_point >> 18));
    byte(0x80 | ((code_point >> 12) & 0x3F));
    byte(0x80 | ((code_point >> 6) & 0x3F));
    byte(0x80 | (code_point & 0x3F));
  }
}

}  // namespace fuzz::utf8
