#include "tool/lsp/refines_completion.h"

#include <optional>
#include <string_view>

#include "tool/base/requirement_id.h"
#include "tool/manifest/manifest.h"

namespace tool::lsp {

namespace {

constexpr int kKindReference = 18;

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

bool is_quote(char c) {
  return c == '"' || c == '\'';
}

// Where the comment of the line that ends at `end` starts: its first '#' outside a string;
// `end` without one.
std::size_t comment_start(std::string_view text, std::size_t end) {
  std::size_t begin = end;
  while (begin > 0 && text[begin - 1] != '\n' && text[begin - 1] != '\r') {
    --begin;
  }
  char quote = '\0';
  for (std::size_t at = begin; at < end; ++at) {
    if (quote != '\0') {
      quote = text[at] == quote ? '\0' : quote;
    } else if (is_quote(text[at])) {
      quote = text[at];
    } else if (text[at] == '#') {
      return at;
    }
  }
  return end;
}

// Where the array that holds the string opened at `quote` begins ('['), or nothing when
// what lies before the string is not the start of an array of id strings: commas, blanks,
// line ends, comments and other quoted ids back to its '['.
std::optional<std::size_t> array_start(std::string_view text, std::size_t quote) {
  std::size_t at = quote;
  while (at > 0) {
    const char c = text[--at];
    if (c == '[') {
      return at;
    }
    if (c == '\n' || c == '\r') {
      at = comment_start(text, at);
      continue;
    }
    if (c == ',' || is_blank(c)) {
      continue;
    }
    if (!is_quote(c)) {
      return std::nullopt;
    }
    // A whole string before: an id between two quotes of one kind.
    while (at > 0 && is_id_char(text[at - 1])) {
      --at;
    }
    if (at == 0 || text[at - 1] != c) {
      return std::nullopt;
    }
    --at;
  }
  return std::nullopt;
}

// The key `refines = ` written at the start of a line just before `bracket`.
bool after_refines_key(std::string_view text, std::size_t bracket) {
  std::size_t at = bracket;
  while (at > 0 && is_blank(text[at - 1])) {
    --at;
  }
  if (at == 0 || text[at - 1] != '=') {
    return false;
  }
  --at;
  while (at > 0 && is_blank(text[at - 1])) {
    --at;
  }
  constexpr std::string_view kKey = "refines";
  if (at < kKey.size() || text.substr(at - kKey.size(), kKey.size()) != kKey) {
    return false;
  }
  at -= kKey.size();
  while (at > 0 && is_blank(text[at - 1])) {
    --at;
  }
  return at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r';
}

std::string_view trimmed(std::string_view line) {
  while (!line.empty() && is_blank(line.front())) {
    line.remove_prefix(1);
  }
  while (!line.empty() && is_blank(line.back())) {
    line.remove_suffix(1);
  }
  return line;
}

// The table line `line` belongs to is [[requirements]]: the nearest header above is it.
bool in_requirements_table(const Source& source, std::size_t line) {
  for (std::size_t above = line + 1; above-- > 0;) {
    std::string_view text = trimmed(source.lines.line_text(source.text, above));
    if (!text.starts_with('[')) {
      continue;
    }
    if (const std::size_t comment = text.find('#'); comment != std::string_view::npos) {
      text = trimmed(text.substr(0, comment));
    }
    return text == "[[requirements]]";
  }
  return false;
}

}  // namespace

json refines_completion(const Workspace& workspace, TextPosition position) {
  json items = json::array();
  const Manifest* manifest = workspace.index.manifest();
  if (manifest == nullptr) {
    return items;
  }
  const Source source = workspace.source(kManifestName);
  const std::string_view text = source.text;
  const std::size_t cursor = source.lines.offset_of(text, position, workspace.encoding);
  std::size_t begin = cursor;
  while (begin > 0 && is_id_char(text[begin - 1])) {
    --begin;
  }
  if (begin == 0 || !is_quote(text[begin - 1])) {
    return items;
  }
  const auto bracket = array_start(text, begin - 1);
  if (!bracket || !after_refines_key(text, *bracket) ||
      !in_requirements_table(source,
                             source.lines.position_of(text, *bracket, workspace.encoding).line)) {
    return items;
  }
  const TextRange replaced{source.lines.position_of(text, begin, workspace.encoding), position};
  for (const Requirement& requirement : manifest->requirements) {
    items.push_back({{"label", requirement.id},
                     {"kind", kKindReference},
                     {"detail", requirement.title.value_or("")},
                     {"textEdit", {{"range", to_json(replaced)}, {"newText", requirement.id}}}});
  }
  return items;
}

}  // namespace tool::lsp
