/*
 * Finds the id under a cursor in one of two ways. In the manifest it widens the cursor to a whole
 * word and accepts it only if it is declared; in other files it compares the cursor with the tags
 * already scanned, declared or not.
 */
#include "tool/lsp/id_at.h"

#include "tool/manifest/manifest.h"
#include "tool/base/requirement_id.h"

namespace tool::lsp {

namespace {

// Both ends count, so a cursor resting just after the last character still hits. Only the start
// line is compared, which relies on the range staying within one line.
bool contains(const TextRange& range, TextPosition position) {
  return position.line == range.start.line && position.character >= range.start.character &&
         position.character <= range.end.character;
}

std::optional<IdAtCursor> manifest_id_at(const Workspace& workspace, TextPosition position) {
  const Manifest* manifest = workspace.index.manifest();
  if (manifest == nullptr) {
    return std::nullopt;
  }
  const Source source = workspace.source(kManifestName);
  const std::string_view line = source.lines.line_text(source.text, position.line);
  const std::size_t at = bytes_for_units(line, position.character, workspace.encoding);
  // Widening to the left as well as the right finds the word from its middle and from just behind
  // its last character.
  std::size_t begin = at;
  while (begin > 0 && is_id_char(line[begin - 1])) {
    --begin;
  }
  std::size_t end = at;
  while (end < line.size() && is_id_char(line[end])) {
    ++end;
  }
  const std::string_view word = line.substr(begin, end - begin);
  if (word.empty() || manifest->find_requirement(word) == nullptr) {
    return std::nullopt;
  }
  // The bounds are bytes and must go back to the client's units: in UTF-16, a two-byte "é" earlier
  // on the line puts an id at byte 5 on character 4.
  return IdAtCursor{std::string(word),
                    {{position.line, units_in(line.substr(0, begin), workspace.encoding)},
                     {position.line, units_in(line.substr(0, end), workspace.encoding)}}};
}

}  // namespace

std::optional<IdAtCursor> id_at(const Workspace& workspace, const std::string& path,
                                TextPosition position) {
  if (path == kManifestName) {
    return manifest_id_at(workspace, position);
  }
  const TagScan* scan = workspace.index.file(path);
  if (scan == nullptr) {
    return std::nullopt;
  }
  const Source source = workspace.source(path);
  for (const Tag& tag : scan->tags) {
    if (tag.line != position.line + 1) {
      continue;
    }
    const TextRange range = workspace.tag_range(source, tag.line, tag.column);
    if (contains(range, position)) {
      return IdAtCursor{tag.id, range};
    }
  }
  return std::nullopt;
}

}  // namespace tool::lsp
