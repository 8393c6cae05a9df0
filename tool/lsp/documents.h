#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tool/lsp/positions.h"

namespace tool::lsp {

// A file open in the editor: its text there, which may differ from the disk's.
struct Document {
  std::string text;
  // The editor's version, which grows with each change.
  std::int64_t version = 0;
  LineIndex lines{std::string_view()};
};

// One change of a didChange notification: `text` replaces `range`, or the whole text when
// there is no range.
struct TextChange {
  std::optional<TextRange> range;
  std::string text;
};

// The documents open in the editor, by URI.
class DocumentStore {
 public:
  void open(const std::string& uri, std::string text, std::int64_t version);

  void close(const std::string& uri) { documents_.erase(uri); }

  // The open document at `uri`, or null.
  const Document* find(std::string_view uri) const;

  // Applies `changes` in order, each to the text the one before it left, as the protocol
  // orders them: an edit may overlap or undo the one before. Throws std::invalid_argument,
  // worded for the log, for a document that is not open and for a version that is not newer
  // than the one held (a change that arrived late); the text then stays as it was.
  void change(const std::string& uri, std::int64_t version, const std::vector<TextChange>& changes,
              PositionEncoding encoding);

  // Every open document's URI.
  std::vector<std::string> uris() const;

 private:
  std::map<std::string, Document, std::less<>> documents_;
};

}  // namespace tool::lsp
