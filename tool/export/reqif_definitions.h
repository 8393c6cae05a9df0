#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tool/export/export_input.h"

namespace tool {

// The kinds of value an exported attribute holds.
enum class ReqifValueKind { kString, kXhtml, kEnumeration, kInteger };

// "STRING", "XHTML", "ENUMERATION" or "INTEGER", as ReqIF's element names end.
std::string_view reqif_value_kind_suffix(ReqifValueKind kind);

// One ATTRIBUTE-DEFINITION of the exported requirement type.
struct ReqifDefinition {
  std::string identifier;
  std::string long_name;
  ReqifValueKind kind = ReqifValueKind::kString;
  // The identifier of its datatype: an enumeration's own, else the one of its kind.
  std::string datatype;
  // An enumeration's values in the order declared: identifier, then name.
  std::vector<std::pair<std::string, std::string>> values;
};

// The attributes of the requirement type, in the order written: ReqIF's standard ones
// (ReqIF.ForeignID, ReqIF.Name, ReqIF.Text, ReqIF.Category, ReqIF.Description), the
// manifest's declared attributes, then the verdict (quillmark.state, quillmark.deepState,
// quillmark.evidence.STAGE) and quillmark.fingerprint when a requirement has one. No long
// name repeats: declared names hold no '.'.
class ReqifDefinitions {
 public:
  explicit ReqifDefinitions(const ExportInput& input);

  const std::vector<ReqifDefinition>& all() const { return definitions_; }

  // The definition called `long_name`; one of those above.
  const ReqifDefinition& named(std::string_view long_name) const;

  // The identifier of the datatype of a kind (not an enumeration's).
  std::string datatype_of(ReqifValueKind kind) const;

 private:
  void add(std::string long_name, ReqifValueKind kind, const std::vector<std::string>& values = {});

  const std::string& project_;
  std::vector<ReqifDefinition> definitions_;
  std::map<std::string, std::size_t, std::less<>> positions_;
};

}  // namespace tool
