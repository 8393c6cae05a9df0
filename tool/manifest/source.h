#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tool/base/name_table.h"
#include "tool/base/stage.h"
#include "tool/manifest/errors.h"

namespace tool {

// What a [[sources]] entry's files are written in.
enum class SourceFormat { kReqif, kNeedsJson };

inline constexpr NameTable<SourceFormat, 2> kSourceFormats{
    {{SourceFormat::kReqif, "reqif"}, {SourceFormat::kNeedsJson, "needs-json"}}};

// One [[sources]] entry: files of requirements another tool wrote, and how their elements
// become requirements. The manifest layer reads the declaration only; the scan reads the files.
struct SourceDeclaration {
  // A project-relative path or glob, as written, and the place of its `path` key.
  std::string path;
  SourcePosition where;
  SourceFormat format = SourceFormat::kReqif;
  // The long names of the ReqIF attributes read as a requirement's id, title and statement.
  std::string id = "ReqIF.ForeignID";
  std::string title = "ReqIF.Name";
  std::string text = "ReqIF.Text";
  // The long names of the relation types whose source refines their target; absent: those
  // whose long name holds "refine", "derive" or "parent" in any case.
  std::optional<std::vector<std::string>> refines_relations;
  // The long names of the spec-object types taken; absent: all.
  std::optional<std::vector<std::string>> object_types;
  // Given to every requirement of the source.
  std::optional<std::string> type;
  std::vector<Stage> required_stages;
  std::optional<std::string> status;
  // needs-json: the fields of a need read as attributes of the same name (sphinx-needs'
  // extra options, "asil"); a need has no other way to say which of its fields are the
  // requirement's.
  std::vector<std::string> fields;
};

}  // namespace tool
