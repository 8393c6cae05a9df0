#include "tool/report/markdown_text.h"

#include <algorithm>
#include <cstddef>

#include "tool/report/utf8_text.h"

namespace tool {

namespace {

// The characters that can start markup inside a line: emphasis, code, links, images, raw
// HTML, entities, strikethrough and a table's cell border.
constexpr std::string_view kInlineMarkup = "\\`*_[]<>|&~!";

// The signs GitHub and GitLab turn into a link when a name or a number follows: mentions,
// numbered tickets, merge requests, epics, milestones, labels and snippets.
constexpr std::string_view kReferenceSigns = "@#!&%~$";

// U+2060 WORD JOINER: zero width, no break, and no part of any address or name.
constexpr std::string_view kJoiner = "\xE2\x81\xA0";

bool is_control(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

bool is_ascii_alnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `text` holds `word` at `at`, in any case.
bool holds_at(std::string_view text, std::size_t at, std::string_view word) {
  if (at + word.size() > text.size()) {
    return false;
  }
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (lower(text[at + i]) != word[i]) {
      return false;
    }
  }
  return true;
}

// Whether a word joiner goes after the character at `at`, since a renderer would link what
// it starts: an address (after "@" whatever follows, as an address's domain may begin with
// any letter), a scheme's "://", "www.", a reference sign before a name or number, and
// GitHub's "GH-123".
bool breaks_link_after(std::string_view text, std::size_t at) {
  const char c = text[at];
  const bool more = at + 1 < text.size();
  const char next = more ? text[at + 1] : '\0';
  if (c == '@') {
    return more && next != ' ' && !is_control(next);
  }
  if (kReferenceSigns.find(c) != std::string_view::npos) {
    return is_ascii_alnum(next);
  }
  if (c == ':') {
    return holds_at(text, at + 1, "//");
  }
  if (lower(c) == 'w' && at >= 2) {
    return holds_at(text, at - 2, "www.");
  }
  if (lower(c) == 'h' && at >= 1) {
    return holds_at(text, at - 1, "gh-") && at + 2 < text.size() && text[at + 2] >= '0' &&
           text[at + 2] <= '9';
  }
  return false;
}

}  // namespace

std::string markdown_text(std::string_view raw) {
  const std::string text = valid_utf8(raw);
  std::string result;
  result.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (is_control(c)) {
      result += ' ';
      continue;
    }
    if (kInlineMarkup.find(c) != std::string_view::npos) {
      result += '\\';
    }
    result += c;
    if (breaks_link_after(text, at)) {
      result += kJoiner;
    }
  }
  return result;
}

std::string markdown_code(std::string_view raw) {
  std::string text = valid_utf8(raw);
  std::replace_if(text.begin(), text.end(), is_control, ' ');
  std::size_t longest = 0;
  std::size_t run = 0;
  for (const char c : text) {
    run = c == '`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  const std::string fence(longest + 1, '`');
  // A span strips one blank from each end when both are blanks, and a backtick at an end
  // would join the fence: a blank on each side keeps the text as it is.
  const bool all_blank = text.find_first_not_of(' ') == std::string::npos;
  const bool padded = text.empty() || text.front() == '`' || text.back() == '`' ||
                      (!all_blank && text.front() == ' ' && text.back() == ' ');
  const std::string pad = padded ? " " : "";
  return fence + pad + text + pad + fence;
}

}  // namespace tool
