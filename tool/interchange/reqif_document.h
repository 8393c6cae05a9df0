#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "tool/base/name_table.h"
#include "tool/interchange/interchange_notes.h"

namespace tool {

// The kinds of attribute ReqIF 1.2 defines, named by the suffix of their elements
// (DATATYPE-DEFINITION-XHTML, ATTRIBUTE-VALUE-XHTML, ...).
enum class ReqifKind { kString, kXhtml, kEnumeration, kInteger, kReal, kBoolean, kDate };

// The kinds by the suffix their elements carry, the one place each is spelled.
inline constexpr NameTable<ReqifKind, 7> kReqifKinds{{{ReqifKind::kString, "STRING"},
                                                      {ReqifKind::kXhtml, "XHTML"},
                                                      {ReqifKind::kEnumeration, "ENUMERATION"},
                                                      {ReqifKind::kInteger, "INTEGER"},
                                                      {ReqifKind::kReal, "REAL"},
                                                      {ReqifKind::kBoolean, "BOOLEAN"},
                                                      {ReqifKind::kDate, "DATE"}}};

// "STRING", "XHTML", ..., as the element names spell it.
std::string_view reqif_kind_name(ReqifKind kind);

// One ENUM-VALUE of an enumeration datatype.
struct ReqifEnumValue {
  std::string identifier;
  std::string long_name;
  // The EMBEDDED-VALUE's KEY and OTHER-CONTENT, as written.
  std::string key;
  std::string other_content;
};

// A DATATYPE-DEFINITION-*.
struct ReqifDatatype {
  std::string identifier;
  std::string long_name;
  ReqifKind kind = ReqifKind::kString;
  // An enumeration's values in the file's order; empty for the other kinds.
  std::vector<ReqifEnumValue> values;
};

// An ATTRIBUTE-DEFINITION-* of a spec type.
struct ReqifAttributeDefinition {
  std::string identifier;
  std::string long_name;
  ReqifKind kind = ReqifKind::kString;
  // The identifier of its datatype; empty when the definition names none.
  std::string datatype;
  // An enumeration that may hold more than one value at once.
  bool multi_valued = false;
};

// A SPEC-OBJECT-TYPE, SPEC-RELATION-TYPE or SPECIFICATION-TYPE.
struct ReqifSpecType {
  std::string identifier;
  std::string long_name;
  std::vector<ReqifAttributeDefinition> attributes;
};

// One ATTRIBUTE-VALUE-* of an object, a relation or a specification.
struct ReqifValue {
  // The identifier of its attribute definition, and that definition's long name (its
  // identifier when it has none; empty when the identifier names no definition of the file).
  std::string definition;
  std::string long_name;
  ReqifKind kind = ReqifKind::kString;
  // The value for reports: a string, number, boolean or date as written; XHTML as plain text
  // (paragraphs and <br> end lines, entities decoded, blanks collapsed within a line); an
  // enumeration's long names (an enum value without one by its identifier), joined by ", ".
  std::string text;
  // XHTML only: the original fragment inside THE-VALUE, its prefixes as the file wrote them,
  // for export.
  std::string xhtml;
  // Enumerations only: the long names of the values set, in the file's order.
  std::vector<std::string> enum_values;
};

// The values of an element, looked up by their definitions' long names.
struct ReqifValues {
  std::vector<ReqifValue> values;

  // The value whose definition is called `long_name`, or nullptr.
  const ReqifValue* named(std::string_view long_name) const;
};

// A SPEC-OBJECT: what a requirement is in ReqIF.
struct ReqifObject : ReqifValues {
  std::string identifier;
  // The element's own LONG-NAME attribute, which few tools write.
  std::string long_name;
  // The identifier of its SPEC-OBJECT-TYPE.
  std::string type;
  // The 1-based line of the SPEC-OBJECT element.
  std::size_t line = 0;
};

// A SPEC-RELATION: a link from one object to another.
struct ReqifRelation : ReqifValues {
  std::string identifier;
  std::string type;
  // The identifiers of the objects at its two ends.
  std::string source;
  std::string target;
  std::size_t line = 0;
};

// One SPEC-HIERARCHY node of a specification's tree.
struct ReqifHierarchyNode {
  static constexpr std::size_t kNoParent = std::numeric_limits<std::size_t>::max();

  std::string identifier;
  // The identifier of the object the node shows.
  std::string object;
  // 0 for a node straight under the specification.
  std::size_t depth = 0;
  // The index of its parent in the specification's nodes, or kNoParent.
  std::size_t parent = kNoParent;
  std::size_t line = 0;
};

// A SPECIFICATION: a document's order of objects.
struct ReqifSpecification : ReqifValues {
  std::string identifier;
  std::string long_name;
  std::string type;
  std::size_t line = 0;
  // The tree in document order (each node before its children, siblings in order): a flat
  // list, so that no tree however deep is walked or destroyed by recursion.
  std::vector<ReqifHierarchyNode> nodes;
};

// What a .reqif file holds, in its order, with the warnings about what could not be used.
struct ReqifDocument {
  std::string title;
  std::vector<ReqifDatatype> datatypes;
  std::vector<ReqifSpecType> object_types;
  std::vector<ReqifSpecType> relation_types;
  std::vector<ReqifSpecType> specification_types;
  std::vector<ReqifObject> objects;
  std::vector<ReqifRelation> relations;
  std::vector<ReqifSpecification> specifications;
  std::vector<InterchangeWarning> warnings;
};

}  // namespace tool
