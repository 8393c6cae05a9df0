/*
 * Keeps the text of open documents in step with the editor. Each document holds its text, a line
 * index of that text and a version, and the three are replaced together, since positions are
 * resolved through the index.
 */
#include "tool/lsp/documents.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

namespace tool::lsp {

// Opening a URI that is already open overwrites its entry, whatever version it held.
void DocumentStore::open(const std::string& uri, std::string text, std::int64_t version) {
  Document& document = documents_[uri];
  document.text = std::move(text);
  document.version = version;
  // Built from the stored text, as `text` has been moved from.
  document.lines = LineIndex(document.text);
}

// The pointer stays valid until the document is closed, as map entries do not move.
const Document* DocumentStore::find(std::string_view uri) const {
  const auto found = documents_.find(uri);
  return found == documents_.end() ? nullptr : &found->second;
}

void DocumentStore::change(const std::string& uri, std::int64_t version,
                           const std::vector<TextChange>& changes, PositionEncoding encoding) {
  const auto found = documents_.find(uri);
  if (found == documents_.end()) {
    throw std::invalid_argument(fmt::format("change to {} ignored: it is not open", uri));
  }
  Document& document = found->second;
  // An equal version is refused too, but gaps are fine: after 3, 5 is taken.
  if (version <= document.version) {
    throw std::invalid_argument(
        fmt::format("change to {} ignored: version {} arrived after version {}", uri, version,
                    document.version));
  }
  // Work on a copy, so that a change that throws midway leaves the document whole.
  std::string text = document.text;
  LineIndex lines = document.lines;
  for (const TextChange& change : changes) {
    if (!change.range) {
      text = change.text;
    } else {
      std::size_t begin = lines.offset_of(text, change.range->start, encoding);
      std::size_t end = lines.offset_of(text, change.range->end, encoding);
      // A range given backwards is read as the same range forwards.
      if (end < begin) {
        std::swap(begin, end);
      }
      text.replace(begin, end - begin, change.text);
    }
    // The next change's positions refer to the text as just edited, so the index is rebuilt each
    // time.
    lines = LineIndex(text);
  }
  document.text = std::move(text);
  document.lines = std::move(lines);
  document.version = version;
}

std::vector<std::string> DocumentStore::uris() const {
  std::vector<std::string> uris;
  uris.reserve(documents_.size());
  for (const auto& [uri, document] : documents_) {
    uris.push_back(uri);
  }
  return uris;
}

}  // namespace tool::lsp
