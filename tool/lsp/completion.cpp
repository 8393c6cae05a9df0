/*
 * Answers a completion request from the text between the last "[" before the cursor and the cursor
 * itself. A request in the manifest goes to refines_completion; elsewhere the file needs a known
 * language, a loaded manifest and a cursor inside a comment. Whether "->" has been typed then
 * decides the list: stage_items before it, id_items after it. Positions on the line are worked out
 * in bytes and turned into the client's units for the ranges that the edits replace.
 */
#include "tool/lsp/completion.h"

#include <algorithm>

#include "tool/lex/comment_spans.h"
#include "tool/lsp/refines_completion.h"
#include "tool/manifest/manifest.h"
#include "tool/base/requirement_id.h"

namespace tool::lsp {

namespace {

constexpr int kKindKeyword = 14;
constexpr int kKindReference = 18;

// The edit covers `replaced`, the part already typed, so that accepting an item does not write
// that part twice.
json item(std::string label, std::string new_text, const TextRange& replaced, std::string detail,
          int kind) {
  return {{"label", std::move(label)},
          {"kind", kind},
          {"detail", std::move(detail)},
          {"textEdit", {{"range", to_json(replaced)}, {"newText", std::move(new_text)}}}};
}

bool in_comment(Language language, std::string_view text, std::size_t offset) {
  const auto spans = comment_spans(language, text);
  // A line comment being typed ends at the cursor, so its end counts as inside.
  return std::any_of(spans.begin(), spans.end(),
                     [&](const Span& span) { return span.begin <= offset && offset <= span.end; });
}

json stage_items(const StageTable& stages, std::string_view typed, const TextRange& replaced) {
  json items = json::array();
  for (Stage stage : stages.all()) {
    const StageDefinition& definition = stages.definition(stage);
    // The match is case-sensitive, and an empty `typed`, right after "[", lets each stage through.
    if (definition.name.starts_with(typed)) {
      // A declared stage is best told by what the manifest says of it.
      std::string detail = definition.description.empty()
                               ? "evidence in " + definition.evidence_place
                               : definition.description;
      items.push_back(
          item(definition.name, definition.name + "->", replaced, std::move(detail), kKindKeyword));
    }
  }
  return items;
}

// The ids are not filtered by what has been typed. `closed` says that a "]" already stands at the
// cursor, so that a second one is not added.
json id_items(const Manifest& manifest, bool closed, const TextRange& replaced) {
  json items = json::array();
  for (const Requirement& requirement : manifest.requirements) {
    items.push_back(item(requirement.id, closed ? requirement.id : requirement.id + "]", replaced,
                         requirement.title.value_or(""), kKindReference));
  }
  return items;
}

}  // namespace

json completion(const Workspace& workspace, const json& params) {
  const std::string path =
      workspace.path_of(params.at("textDocument").at("uri").get<std::string>());
  const TextPosition position = position_from_json(params.at("position"));
  if (path == kManifestName) {
    return refines_completion(workspace, position);
  }
  const Source source = workspace.source(path);
  const auto language = workspace.index.language_for(path, source.text);
  const Manifest* manifest = workspace.index.manifest();
  if (!language || manifest == nullptr) {
    return json::array();
  }
  const std::string_view line = source.lines.line_text(source.text, position.line);
  const std::size_t cursor = bytes_for_units(line, position.character, workspace.encoding);
  const std::string_view before = line.substr(0, cursor);
  const std::size_t bracket = before.rfind('[');
  if (bracket == std::string_view::npos ||
      !in_comment(*language, source.text,
                  source.lines.offset_of(source.text, position, workspace.encoding))) {
    return json::array();
  }
  // With the cursor at the end of "// [impl->REQ", bracket is 3, typed is "impl->REQ" and arrow is
  // 4, so the replaced range of an id starts at byte 3 + 1 + 4 + 2 = 10, the "R".
  const std::string_view typed = before.substr(bracket + 1);
  const std::size_t arrow = typed.find("->");
  const auto start_of = [&](std::size_t byte) {
    return TextPosition{position.line, units_in(line.substr(0, byte), workspace.encoding)};
  };
  if (arrow == std::string_view::npos) {
    // What a stage name may hold: a declared one may have digits and '_'.
    if (!std::all_of(typed.begin(), typed.end(), [](char c) {
          return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        })) {
      return json::array();
    }
    return stage_items(manifest->stages, typed, {start_of(bracket + 1), position});
  }
  const std::string_view id = typed.substr(arrow + 2);
  if (!manifest->stages.find(typed.substr(0, arrow)) ||
      !std::all_of(id.begin(), id.end(), [](char c) { return is_id_char(c); })) {
    return json::array();
  }
  const bool closed = cursor < line.size() && line[cursor] == ']';
  return id_items(*manifest, closed, {start_of(bracket + 1 + arrow + 2), position});
}

}  // namespace tool::lsp
