#pragma once

#include <cstddef>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "tool/interchange/line_index.h"
#include "tool/interchange/reqif_document.h"
#include "tool/interchange/reqif_names.h"

namespace tool {

// What the readers of a .reqif file's parts share: the names, the lines, the warnings, and the
// definitions by identifier once read. The maps point into the document's lists, which are
// not grown after the maps are made.
struct ReqifReading {
  ReqifReading(std::string file_name, std::string_view text, const pugi::xml_node& root,
               ReqifDocument& read)
      : file(std::move(file_name)), lines(text), names(root), document(read) {}

  std::string file;
  LineIndex lines;
  ReqifNames names;
  ReqifDocument& document;
  std::unordered_map<std::string_view, const ReqifAttributeDefinition*> definitions;
  std::unordered_map<std::string_view, const ReqifEnumValue*> enum_values;

  std::size_t line_of(const pugi::xml_node& node) const {
    return lines.line_of(node.offset_debug());
  }

  // A warning about the element identified as `element`, at the line of `node`.
  void warn(const pugi::xml_node& node, std::string_view element, std::string message) {
    document.warnings.push_back({file, line_of(node), std::string(element), std::move(message)});
  }

  // The text of the reference `parent` holds in a child such as SPEC-OBJECT-REF, "" when it
  // holds none.
  std::string reference_in(const pugi::xml_node& parent) const;
};

// The kind an element's name ends in after `prefix` ("ATTRIBUTE-VALUE-", ...), or nothing.
inline std::optional<ReqifKind> kind_after(std::string_view name, std::string_view prefix) {
  return name.starts_with(prefix) ? value_named(kReqifKinds, name.substr(prefix.size()))
                                  : std::nullopt;
}

// Whether `text` is an xsd:dateTime, as ReqIF's dates must be: 2012-04-07T01:51:37.112+02:00,
// the fraction and the zone optional.
bool is_date_time(std::string_view text);

// The ATTRIBUTE-VALUE-* children of `values` (a VALUES element) of the element identified as
// `owner`: each kind read, its definition looked up, what cannot be used warned about.
ReqifValues read_values(ReqifReading& reading, const pugi::xml_node& values,
                        std::string_view owner);

}  // namespace tool
