#pragma once

#include <cstddef>
#include <optional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tool/interchange/interchange_notes.h"

namespace tool {

// One need of a sphinx-needs needs.json: a requirement, a specification, a test case...
struct Need {
  std::string id;
  std::string title;
  // The need's body as its author wrote it (reStructuredText or Markdown source).
  std::string content;
  std::string type;
  // Empty when the file says null.
  std::string status;
  // The ids it links to through the plain `links` option, and its tags, in the file's order.
  std::vector<std::string> links;
  std::vector<std::string> tags;
  // Every other member whose value is a string, by name: the extra options a project
  // declares ("asil") among sphinx-needs' own.
  std::map<std::string, std::string, std::less<>> fields;
  // The 1-based line of the need's entry in the needs.json (1 for all in a file of one line,
  // as sphinx-needs writes it); 0 when not cheaply known.
  std::size_t line = 0;
  // Where sphinx-needs found the need: its document with the document's suffix,
  // "guidelines/types.rst", and the line there; empty and 0 when the file does not say.
  std::string source_file;
  std::size_t source_line = 0;
};

// The needs of one version of a needs.json, in the order of their ids.
struct NeedsFile {
  std::string project;
  // The version read.
  std::string version;
  std::vector<Need> needs;
  std::vector<InterchangeWarning> warnings;
};

// Reads a needs.json: the needs of `version`, or of the file's current_version when none is
// given. `file` names it in warnings and errors. JSON nested deeper than kMaxJsonDepth is
// refused before it is built. A need that is no object, or a member of the wrong type, is a
// warning and the rest is read. Throws InterchangeError when the text is not JSON, not of a
// needs.json's shape (an object with current_version and versions), or when the version asked
// for is not in the file; that message lists the versions it holds.
NeedsFile read_needs_json(std::string_view text, const std::string& file,
                          const std::optional<std::string>& version = std::nullopt);

}  // namespace tool
