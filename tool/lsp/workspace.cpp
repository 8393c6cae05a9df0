/*
 * Translates between the editor's terms and the project's: document URIs to and from
 * project-relative paths, and 1-based places of tags and requirements to 0-based ranges. Text
 * comes from the open document first and from the disk otherwise, and is split into lines so that
 * ranges can be worked out from it. Columns leave here counted in the units of the agreed
 * encoding.
 */
#include "tool/lsp/workspace.h"

#include <fmt/format.h>

#include "tool/lsp/file_uri.h"

namespace tool::lsp {

std::string Workspace::path_of(std::string_view uri) const {
  const auto path = path_of_uri(uri);
  const auto relative = path ? index.relative_path(*path) : std::nullopt;
  if (!relative) {
    throw RequestError(ErrorCode::kInvalidParams,
                       fmt::format("{} is outside the project in {}; open files under it", uri,
                                   index.root().string()));
  }
  return *relative;
}

std::string Workspace::uri_of(std::string_view path) const {
  return uri_of_path(index.root() / path);
}

Source Workspace::source(std::string_view path) const {
  Source source;
  if (const Document* document = documents.find(uri_of(path))) {
    source.text = document->text;
  } else if (index.project().read(std::string(path), source.text)) {
    // Whatever a failed read left in the text is dropped, so that the caller sees an empty file
    // and not part of one.
    source.text.clear();
  }
  source.lines = LineIndex(source.text);
  return source;
}

TextRange Workspace::tag_range(const Source& source, std::size_t line, std::size_t column) const {
  const std::size_t line_number = line == 0 ? 0 : line - 1;
  const std::string_view text = source.lines.line_text(source.text, line_number);
  const std::size_t begin = bytes_for_column(text, column);
  const std::size_t close = text.find(']', begin);
  // One past the bracket, as the end is exclusive: a tag "[a]" at byte 4 closes at byte 6 and ends
  // at 7.
  const std::size_t end = close == std::string_view::npos ? text.size() : close + 1;
  return {{line_number, units_in(text.substr(0, begin), encoding)},
          {line_number, units_in(text.substr(0, end), encoding)}};
}

TextRange Workspace::requirement_range(const Requirement& requirement) const {
  if (!requirement.file.empty()) {
    // The start of its element's line in the file it comes from.
    const std::size_t line_number = requirement.line == 0 ? 0 : requirement.line - 1;
    return {{line_number, 0}, {line_number, 0}};
  }
  const std::string& text = index.manifest_text();
  const LineIndex& lines = index.manifest_lines();
  const std::size_t line_number = requirement.line == 0 ? 0 : requirement.line - 1;
  const std::string_view line = lines.line_text(text, line_number);
  const std::size_t equals = line.find('=');
  // Searching from the equals sign keeps an id from matching inside the key: for id = "d" the
  // match is the quoted letter, not the one in the key.
  const std::size_t at = line.find(requirement.id, equals == std::string_view::npos ? 0 : equals);
  if (at == std::string_view::npos) {
    return {{line_number, 0}, {line_number, 0}};
  }
  return {{line_number, units_in(line.substr(0, at), encoding)},
          {line_number, units_in(line.substr(0, at + requirement.id.size()), encoding)}};
}

}  // namespace tool::lsp
