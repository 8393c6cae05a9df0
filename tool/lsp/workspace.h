#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tool/lsp/documents.h"
#include "tool/lsp/positions.h"
#include "tool/lsp/project_index.h"
#include "tool/lsp/protocol.h"

namespace tool::lsp {

// A project file's text with its lines: the editor's when it is open there, else the disk's.
struct Source {
  std::string text;
  LineIndex lines{std::string_view()};
};

// What the capabilities answer from: the index, the open documents and the agreed encoding.
struct Workspace {
  ProjectIndex index;
  DocumentStore documents;
  PositionEncoding encoding = PositionEncoding::kUtf16;

  // The project-relative path of a document. Throws RequestError (invalid params) for a URI
  // that is no file of the project, naming it and the project.
  std::string path_of(std::string_view uri) const;

  std::string uri_of(std::string_view path) const;

  // The text of a project file; empty when it cannot be read or leads out of the project.
  Source source(std::string_view path) const;

  // The range of a tag (or malformed tag) starting at a 1-based line and column in
  // characters: from its "[" to its "]", or to the end of the line without one.
  TextRange tag_range(const Source& source, std::size_t line, std::size_t column) const;

  // The range of a requirement's id on its line in the manifest, or the line's start; the start
  // of its element's line for one a [[sources]] file declares.
  TextRange requirement_range(const Requirement& requirement) const;
};

}  // namespace tool::lsp
