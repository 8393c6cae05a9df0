/*
 * Reads JSON text by recursive descent around one cursor, pos_, which only ever moves forward.
 * read_json_model builds a ModelReader for one text and runs document(), which asks read_value for
 * the single value; read_value picks a reader by looking at one character, and the array and
 * object readers call it again for their contents. A false result travels straight up to
 * document(), which turns it into nullopt, so a half-filled output never reaches the caller.
 * same_kinds stands apart and walks two finished values side by side.
 */
#include "tests/fuzz/json_model.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/fuzz/utf8.h"

namespace fuzz {

namespace {

using support::Json;

bool is_whitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// A recursive descent over the grammar; every function returns false at the first fault.
// The depth limit bounds the recursion.
class ModelReader {
 public:
  ModelReader(std::string_view text, int max_depth) : text_(text), max_depth_(max_depth) {}

  // Good for one call per reader, since pos_ is not reset.
  std::optional<Json> document() {
    Json value;
    skip_whitespace();
    if (!read_value(value, 0)) {
      return std::nullopt;
    }
    skip_whitespace();
    if (pos_ != text_.size()) {
      return std::nullopt;
    }
    return value;
  }

 private:
  bool at_end() const { return pos_ >= text_.size(); }

  // The end of the text and a real NUL byte both give '\0'. No caller accepts that character, so
  // both end as a refusal.
  char peek() const { return at_end() ? '\0' : text_[pos_]; }

  bool eat(char c) {
    if (!at_end() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  void skip_whitespace() {
    while (!at_end() && is_whitespace(text_[pos_])) {
      ++pos_;
    }
  }

  bool eat_word(std::string_view word) {
    if (text_.substr(pos_).starts_with(word)) {
      pos_ += word.size();
      return true;
    }
    return false;
  }

  // Expects whitespace to be skipped already. `depth` counts the arrays and objects open around
  // this value: it starts at 0, so with a limit of 128 the 128th nested bracket is read and the
  // 129th refused.
  bool read_value(Json& out, int depth) {
    switch (peek()) {
      case '{':
        return read_object(out, depth + 1);
      case '[':
        return read_array(out, depth + 1);
      case '"': {
        std::string text;
        if (!read_string(text)) {
          return false;
        }
        out = Json(std::move(text));
        return true;
      }
      case 't':
        // The value is set before the word is checked; on a mismatch the false result makes the
        // callers drop it.
        out = Json(true);
        return eat_word("true");
      case 'f':
        out = Json(false);
        return eat_word("false");
      case 'n':
        out = Json(nullptr);
        return eat_word("null");
      default:
        // The end of the text and stray characters land here too, and fail because no digit is
        // found.
        return read_number(out);
    }
  }

  bool read_array(Json& out, int depth) {
    if (depth > max_depth_) {
      return false;
    }
    ++pos_;
    out = Json::array();
    skip_whitespace();
    if (eat(']')) {
      return true;
    }
    while (true) {
      Json element;
      skip_whitespace();
      // After a comma a value is required, so "[1,]" fails here: ']' goes to read_number, which
      // finds no digit.
      if (!read_value(element, depth)) {
        return false;
      }
      out.push_back(std::move(element));
      skip_whitespace();
      if (eat(']')) {
        return true;
      }
      if (!eat(',')) {
        return false;
      }
    }
  }

  bool read_object(Json& out, int depth) {
    if (depth > max_depth_) {
      return false;
    }
    ++pos_;
    out = Json::object();
    skip_whitespace();
    if (eat('}')) {
      return true;
    }
    while (true) {
      std::string key;
      Json value;
      skip_whitespace();
      // The quote must be checked first, because read_string steps over its first byte without
      // looking at it.
      if (peek() != '"' || !read_string(key)) {
        return false;
      }
      skip_whitespace();
      if (!eat(':')) {
        return false;
      }
      skip_whitespace();
      if (!read_value(value, depth)) {
        return false;
      }
      out[key] = std::move(value);
      skip_whitespace();
      if (eat('}')) {
        return true;
      }
      if (!eat(',')) {
        return false;
      }
    }
  }

  bool read_hex4(char32_t& out) {
    // pos_ never passes the end of the text, so this subtraction cannot wrap.
    if (text_.size() - pos_ < 4) {
      return false;
    }
    out = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[pos_++];
      char32_t digit = 0;
      if (is_digit(c)) {
        digit = static_cast<char32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        digit = static_cast<char32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        digit = static_cast<char32_t>(c - 'A' + 10);
      } else {
        return false;
      }
      // Each digit shifts the earlier ones up by four bits: "00e9" gives 0, 0, 14, then 14 * 16 +
      // 9 = 233.
      out = out * 16 + digit;
    }
    return true;
  }

  // After "\u": one code point, or a surrogate pair written as two escapes.
  bool read_unicode_escape(std::string& out) {
    char32_t code_point = 0;
    if (!read_hex4(code_point)) {
      return false;
    }
    // A low surrogate in first place has no high one to pair with.
    if (code_point >= 0xDC00 && code_point <= 0xDFFF) {
      return false;
    }
    if (code_point >= 0xD800 && code_point <= 0xDBFF) {
      char32_t low = 0;
      if (!eat_word("\\u") || !read_hex4(low) || low < 0xDC00 || low > 0xDFFF) {
        return false;
      }
      // Each half carries ten bits. For D83D DE00: 0x3D << 10 is 0xF400, plus 0x200 is 0xF600,
      // plus 0x10000 is U+1F600.
      code_point = 0x10000 + ((code_point - 0xD800) << 10) + (low - 0xDC00);
    }
    utf8::append(out, code_point);
    return true;
  }

  bool read_escape(std::string& out) {
    if (at_end()) {
      return false;
    }
    const char c = text_[pos_++];
    switch (c) {
      case '"':
      case '\\':
      case '/':
        out.push_back(c);
        return true;
      case 'b':
        out.push_back('\b');
        return true;
      case 'f':
        out.push_back('\f');
        return true;
      case 'n':
        out.push_back('\n');
        return true;
      case 'r':
        out.push_back('\r');
        return true;
      case 't':
        out.push_back('\t');
        return true;
      case 'u':
        return read_unicode_escape(out);
      default:
        return false;
    }
  }

  // Starts on the opening quote and appends to `out`, so callers pass an empty string. Running out
  // of text before the closing quote is a failure.
  bool read_string(std::string& out) {
    ++pos_;
    while (!at_end()) {
      const auto byte = static_cast<unsigned char>(text_[pos_]);
      if (byte == '"') {
        ++pos_;
        return true;
      }
      if (byte < 0x20) {
        return false;
      }
      if (byte == '\\') {
        ++pos_;
        if (!read_escape(out)) {
          return false;
        }
        continue;
      }
      // Copies a whole sequence at a time; a length of 0 means the bytes here are not well-formed
      // UTF-8.
      const std::size_t length = utf8::sequence_length(text_, pos_);
      if (length == 0) {
        return false;
      }
      out.append(text_.substr(pos_, length));
      pos_ += length;
    }
    return false;
  }

  bool read_digits() {
    const std::size_t start = pos_;
    while (is_digit(peek())) {
      ++pos_;
    }
    return pos_ > start;
  }

  bool read_number(Json& out) {
    const std::size_t start = pos_;
    const bool negative = eat('-');
    // A leading zero stands alone: "01" is read as 0, and the "1" left over makes the caller fail,
    // as it looks for a comma, a closing bracket or the end.
    if (!eat('0') && !read_digits()) {
      return false;
    }
    bool integer = true;
    if (eat('.')) {
      integer = false;
      if (!read_digits()) {
        return false;
      }
    }
    if (eat('e') || eat('E')) {
      integer = false;
      // Takes one sign at most; in "1e+-2" the '-' stays and read_digits refuses it.
      if (!eat('+')) {
        eat('-');
      }
      if (!read_digits()) {
        return false;
      }
    }
    // The C conversion functions need a terminated string, which a view does not promise.
    const std::string token(text_.substr(start, pos_ - start));
    if (integer) {
      // strtoll and strtoull set errno on overflow but do not clear it on success, so an old value
      // would look like a failure. 18446744073709551615 still fits the unsigned branch; one more
      // sets errno and falls through to the double below.
      errno = 0;
      if (negative) {
        const long long value = std::strtoll(token.c_str(), nullptr, 10);
        if (errno == 0) {
          out = Json(static_cast<std::int64_t>(value));
          return true;
        }
      } else {
        const unsigned long long value = std::strtoull(token.c_str(), nullptr, 10);
        if (errno == 0) {
          out = Json(static_cast<std::uint64_t>(value));
          return true;
        }
      }
    }
    const double value = std::strtod(token.c_str(), nullptr);
    // An overflow such as 1e999 becomes infinity and is refused. A number too small for a double
    // is accepted with whatever finite value strtod gives, since errno is not looked at here.
    if (!std::isfinite(value)) {
      return false;
    }
    out = Json(value);
    return true;
  }

  // A view only: the text must outlive the reader.
  std::string_view text_;
  int max_depth_;
  // Index of the next unread byte, from 0 up to and including text_.size().
  std::size_t pos_ = 0;
};

}  // namespace

std::optional<Json> read_json_model(std::string_view text, int max_depth) {
  return ModelReader(text, max_depth).document();
}

bool same_kinds(const Json& a, const Json& b) {
  // Equal sizes keep b[i] in range below and let the object loop test only the left iterator for
  // the end. Scalar values are not compared, so 1 and 2 of the same number kind pass.
  if (a.type() != b.type() || a.size() != b.size()) {
    return false;
  }
  if (a.is_array()) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!same_kinds(a[i], b[i])) {
        return false;
      }
    }
  }
  if (a.is_object()) {
    for (auto left = a.begin(), right = b.begin(); left != a.end(); ++left, ++right) {
      if (left.key() != right.key() || !same_kinds(left.value(), right.value())) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace fuzz
