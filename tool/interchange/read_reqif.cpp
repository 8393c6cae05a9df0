/*
 * Reads a ReqIF file into a ReqifDocument by parsing the XML whole and then walking its sections
 * in the order in which they depend on each other: datatypes, types, objects, then the relations
 * and specifications that refer to objects. The functions share one ReqifReading, which gives them
 * the names, the line lookup, the warnings and the document they fill. Broken XML, a DOCTYPE or a
 * foreign root ends the reading; a missing identifier or a reference to nothing is only warned
 * about, and the element is kept. Several lookups hold pointers or views into the document's
 * lists, so a list must be complete before it is indexed.
 */
#include "tool/interchange/read_reqif.h"

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>

#include "tool/interchange/reqif_reading.h"

namespace tool {

namespace {

// XML's own entities and character references are decoded; blanks between XHTML elements
// are kept (they part words); a DOCTYPE becomes a node to be refused, never read.
constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_escapes |
                                   pugi::parse_wconv_attribute | pugi::parse_eol |
                                   pugi::parse_ws_pcdata | pugi::parse_doctype;

// What follows these prefixes in an element's name decides the kind: DATATYPE-DEFINITION-STRING
// and ATTRIBUTE-DEFINITION-STRING both speak of strings.
constexpr std::string_view kDatatypePrefix = "DATATYPE-DEFINITION-";
constexpr std::string_view kDefinitionPrefix = "ATTRIBUTE-DEFINITION-";

// Returns an empty string after the warning, so callers keep the element and must expect records
// without an identifier.
std::string identifier_of(ReqifReading& reading, const pugi::xml_node& element) {
  std::string identifier = element.attribute("IDENTIFIER").as_string();
  if (identifier.empty()) {
    reading.warn(element, "",
                 fmt::format("<{}> has no IDENTIFIER", std::string_view(element.name())));
  }
  return identifier;
}

void read_datatypes(ReqifReading& reading, const pugi::xml_node& content) {
  const ReqifNames& names = reading.names;
  for (const pugi::xml_node& element : ReqifNames::elements(names.child(content, "DATATYPES"))) {
    const std::optional<ReqifKind> kind = kind_after(names.reqif_name(element), kDatatypePrefix);
    ReqifDatatype datatype;
    datatype.identifier = identifier_of(reading, element);
    // The warning waits until the identifier is read so that it can name the datatype.
    if (!kind) {
      reading.warn(element, datatype.identifier,
                   fmt::format("unknown datatype {:?}; its attributes are read as strings",
                               std::string_view(element.name())));
    }
    datatype.kind = kind.value_or(ReqifKind::kString);
    datatype.long_name = element.attribute("LONG-NAME").as_string();
    // Looked for under every datatype, whatever its kind; one without enum values keeps an empty
    // list.
    const pugi::xml_node specified = names.child(element, "SPECIFIED-VALUES");
    for (const pugi::xml_node& value : names.children(specified, "ENUM-VALUE")) {
      const pugi::xml_node embedded =
          names.child(names.child(value, "PROPERTIES"), "EMBEDDED-VALUE");
      std::string identifier = identifier_of(reading, value);
      // Enterprise Architect names its values by their identifiers alone.
      std::string long_name = value.attribute("LONG-NAME").as_string(identifier.c_str());
      // The identifier is moved only here, after the long name had its chance to copy it as a
      // fallback. Moving it earlier would leave that fallback with an emptied string.
      datatype.values.push_back({std::move(identifier), std::move(long_name),
                                 embedded.attribute("KEY").as_string(),
                                 embedded.attribute("OTHER-CONTENT").as_string()});
    }
    reading.document.datatypes.push_back(std::move(datatype));
  }
}

// Reads one type with its attribute definitions. `datatypes` must cover the whole file, as it
// decides which references are reported as leading nowhere.
ReqifSpecType read_spec_type(
    ReqifReading& reading, const pugi::xml_node& element,
    const std::unordered_map<std::string_view, const ReqifDatatype*>& datatypes) {
  const ReqifNames& names = reading.names;
  ReqifSpecType type{
      identifier_of(reading, element), element.attribute("LONG-NAME").as_string(), {}};
  for (const pugi::xml_node& child :
       ReqifNames::elements(names.child(element, "SPEC-ATTRIBUTES"))) {
    ReqifAttributeDefinition definition;
    definition.identifier = identifier_of(reading, child);
    // Enterprise Architect names its definitions by their identifiers alone.
    definition.long_name = child.attribute("LONG-NAME").as_string(definition.identifier.c_str());
    // A missing attribute reads as false, so a definition is single-valued unless it says
    // otherwise.
    definition.multi_valued = child.attribute("MULTI-VALUED").as_bool();
    const std::optional<ReqifKind> kind = kind_after(names.reqif_name(child), kDefinitionPrefix);
    if (!kind) {
      reading.warn(child, definition.identifier,
                   fmt::format("unknown attribute definition {:?}; read as a string",
                               std::string_view(child.name())));
    }
    definition.kind = kind.value_or(ReqifKind::kString);
    definition.datatype = reading.reference_in(names.child(child, "TYPE"));
    // Both faults leave the definition in place with the kind its own element name gave it; only
    // the reference to the datatype is of no use.
    if (definition.datatype.empty()) {
      reading.warn(child, definition.identifier, "names no datatype");
    } else if (!datatypes.contains(definition.datatype)) {
      reading.warn(child, definition.identifier,
                   fmt::format("no datatype is identified as {:?}", definition.datatype));
    }
    type.attributes.push_back(std::move(definition));
  }
  return type;
}

void read_spec_types(ReqifReading& reading, const pugi::xml_node& content) {
  // The views and pointers lead into document.datatypes, which read_datatypes has finished and
  // nothing here extends; growing that list would leave them dangling.
  std::unordered_map<std::string_view, const ReqifDatatype*> datatypes;
  for (const ReqifDatatype& datatype : reading.document.datatypes) {
    datatypes.emplace(datatype.identifier, &datatype);
  }
  for (const ReqifDatatype& datatype : reading.document.datatypes) {
    for (const ReqifEnumValue& value : datatype.values) {
      // Enum values of all datatypes share one index, as a value is referred to by its identifier
      // alone. Where an identifier occurs twice, emplace keeps the first.
      reading.enum_values.emplace(value.identifier, &value);
    }
  }
  ReqifDocument& document = reading.document;
  for (const pugi::xml_node& element :
       ReqifNames::elements(reading.names.child(content, "SPEC-TYPES"))) {
    const std::string_view name = reading.names.reqif_name(element);
    // The element's name selects the list, so the three kinds of type may stand mixed in the file
    // and each list still keeps the file's order.
    auto* types = name == "SPEC-OBJECT-TYPE"     ? &document.object_types
                  : name == "SPEC-RELATION-TYPE" ? &document.relation_types
                  : name == "SPECIFICATION-TYPE" ? &document.specification_types
                                                 : nullptr;
    if (types == nullptr) {
      // RELATION-GROUP-TYPE groups relations, which no requirement needs.
      continue;
    }
    types->push_back(read_spec_type(reading, element, datatypes));
  }
  // The index takes addresses of definitions inside the three lists, so it is filled only when no
  // more types are to be added.
  for (const auto* types :
       {&document.object_types, &document.relation_types, &document.specification_types}) {
    for (const ReqifSpecType& type : *types) {
      for (const ReqifAttributeDefinition& definition : type.attributes) {
        reading.definitions.emplace(definition.identifier, &definition);
      }
    }
  }
}

// The identifiers of a list of types, to look each reference up once.
std::unordered_set<std::string_view> identifiers_of(const std::vector<ReqifSpecType>& types) {
  // The set holds views of the identifiers, not copies: the list must neither change nor go away
  // while the set is in use.
  std::unordered_set<std::string_view> identifiers;
  for (const ReqifSpecType& type : types) {
    identifiers.insert(type.identifier);
  }
  return identifiers;
}

// The identifier a TYPE child names, warned about when no type of `types` has it.
std::string type_of(ReqifReading& reading, const pugi::xml_node& element, std::string_view owner,
                    const std::unordered_set<std::string_view>& types, std::string_view what) {
  std::string type = reading.reference_in(reading.names.child(element, "TYPE"));
  if (type.empty()) {
    reading.warn(element, owner, fmt::format("names no {}", what));
  } else if (!types.contains(type)) {
    reading.warn(element, owner, fmt::format("no {} is identified as {:?}", what, type));
  }
  // An unknown reference is returned as written, so the caller's record still shows what the file
  // said; it is empty only when none was named.
  return type;
}

void read_objects(ReqifReading& reading, const pugi::xml_node& content) {
  const ReqifNames& names = reading.names;
  ReqifDocument& document = reading.document;
  // Built once for all objects, after read_spec_types has filled the list.
  const auto types = identifiers_of(document.object_types);
  for (const pugi::xml_node& element :
       names.children(names.child(content, "SPEC-OBJECTS"), "SPEC-OBJECT")) {
    ReqifObject object;
    object.identifier = identifier_of(reading, element);
    object.long_name = element.attribute("LONG-NAME").as_string();
    // Kept in the record because index_objects warns later, when the XML element is no longer at
    // hand.
    object.line = reading.line_of(element);
    object.type = type_of(reading, element, object.identifier, types, "spec-object type");
    object.values = read_values(reading, names.child(element, "VALUES"), object.identifier).values;
    document.objects.push_back(std::move(object));
  }
}

// The identifiers of the objects read, for the references of relations and hierarchies.
std::unordered_map<std::string_view, const ReqifObject*> index_objects(ReqifReading& reading) {
  // Points into document.objects, so it may be built only after the last object was added, and
  // that list must stay unchanged while relations and hierarchies are read.
  std::unordered_map<std::string_view, const ReqifObject*> objects;
  for (const ReqifObject& object : reading.document.objects) {
    // Objects without an identifier are left out: nothing can refer to them, and two of them would
    // otherwise pass for duplicates. They were warned about when read. For a real duplicate,
    // emplace fails and the first object stays in the index.
    if (!object.identifier.empty() && !objects.emplace(object.identifier, &object).second) {
      reading.document.warnings.push_back(
          {reading.file, object.line, object.identifier,
           "a second spec-object has this identifier; references lead to the first"});
    }
  }
  return objects;
}

// The object `end` (a SOURCE, TARGET or OBJECT element) refers to, warned about when the file
// holds no such object.
// `holder` is the element that should have held it, for the line when `end` is missing.
std::string object_at(ReqifReading& reading, const pugi::xml_node& end,
                      const pugi::xml_node& holder, std::string_view owner,
                      const std::unordered_map<std::string_view, const ReqifObject*>& objects) {
  std::string object = reading.reference_in(end);
  if (object.empty()) {
    // A null node has no line of its own, so the warning falls back on the element around it.
    reading.warn(end ? end : holder, owner,
                 fmt::format("names no spec-object in <{}>",
                             end ? ReqifNames::local_name(end) : std::string_view("OBJECT")));
  } else if (!objects.contains(object)) {
    reading.warn(end ? end : holder, owner,
                 fmt::format("no spec-object is identified as {:?}", object));
  }
  // Returned even when no such object exists, so a link to an object of another file is not lost.
  return object;
}

void read_relations(ReqifReading& reading, const pugi::xml_node& content,
                    const std::unordered_map<std::string_view, const ReqifObject*>& objects) {
  const ReqifNames& names = reading.names;
  ReqifDocument& document = reading.document;
  const auto types = identifiers_of(document.relation_types);
  for (const pugi::xml_node& element :
       names.children(names.child(content, "SPEC-RELATIONS"), "SPEC-RELATION")) {
    ReqifRelation relation;
    relation.identifier = identifier_of(reading, element);
    relation.line = reading.line_of(element);
    relation.type = type_of(reading, element, relation.identifier, types, "spec-relation type");
    // Each end is checked by itself, so a relation with two bad ends gives two warnings and is
    // still added.
    relation.source =
        object_at(reading, names.child(element, "SOURCE"), element, relation.identifier, objects);
    relation.target =
        object_at(reading, names.child(element, "TARGET"), element, relation.identifier, objects);
    relation.values =
        read_values(reading, names.child(element, "VALUES"), relation.identifier).values;
    document.relations.push_back(std::move(relation));
  }
}

// The tree under a specification, by a stack of the nodes still to read: a hierarchy nested
// a hundred thousand deep is as safe as a flat one.
void read_hierarchy(ReqifReading& reading, const pugi::xml_node& specification,
                    const std::unordered_map<std::string_view, const ReqifObject*>& objects,
                    ReqifSpecification& read) {
  // What a node needs to know once its turn comes: its depth, and the index of its parent in
  // read.nodes.
  struct Pending {
    pugi::xml_node element;
    std::size_t depth;
    std::size_t parent;
  };

  const ReqifNames& names = reading.names;
  std::vector<Pending> pending;
  const auto push_children = [&](const pugi::xml_node& parent, std::size_t depth,
                                 std::size_t index) {
    const auto children = names.children(names.child(parent, "CHILDREN"), "SPEC-HIERARCHY");
    // Children go on the stack in reverse so that the first one is popped first. For A with
    // children B and C, followed by D, the nodes come out as A, B, C, D with depths 0, 1, 1, 0; B
    // and C have parent 0, while A and D have kNoParent.
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
      pending.push_back({*child, depth, index});
    }
  };
  push_children(specification, 0, ReqifHierarchyNode::kNoParent);
  while (!pending.empty()) {
    // Copied, not referenced: pop_back ends the element's life, and the children pushed below
    // reuse its place.
    const Pending next = pending.back();
    pending.pop_back();
    ReqifHierarchyNode node;
    node.identifier = identifier_of(reading, next.element);
    node.depth = next.depth;
    node.parent = next.parent;
    node.line = reading.line_of(next.element);
    const pugi::xml_node object = names.child(next.element, "OBJECT");
    node.object = object_at(reading, object, next.element, node.identifier, objects);
    // The node is added before its children are pushed, so size() - 1 is its own index, and a
    // parent stands before its children in the list.
    read.nodes.push_back(std::move(node));
    push_children(next.element, next.depth + 1, read.nodes.size() - 1);
  }
}

void read_specifications(ReqifReading& reading, const pugi::xml_node& content,
                         const std::unordered_map<std::string_view, const ReqifObject*>& objects) {
  const ReqifNames& names = reading.names;
  ReqifDocument& document = reading.document;
  const auto types = identifiers_of(document.specification_types);
  for (const pugi::xml_node& element :
       names.children(names.child(content, "SPECIFICATIONS"), "SPECIFICATION")) {
    ReqifSpecification specification;
    specification.identifier = identifier_of(reading, element);
    specification.long_name = element.attribute("LONG-NAME").as_string();
    specification.line = reading.line_of(element);
    specification.type =
        type_of(reading, element, specification.identifier, types, "specification type");
    specification.values =
        read_values(reading, names.child(element, "VALUES"), specification.identifier).values;
    // Fills specification.nodes in place, so it has to run before the specification is moved into
    // the document.
    read_hierarchy(reading, element, objects, specification);
    document.specifications.push_back(std::move(specification));
  }
}

// Tells how the root's namespace differs from the expected one. The result changes nothing in the
// control flow: the file is read on in each case.
void warn_about_namespace(ReqifReading& reading, const pugi::xml_node& root) {
  switch (reading.names.declared()) {
    case ReqifNamespace::kCurrent:
      return;
    case ReqifNamespace::kOlder:
      reading.warn(root, "",
                   fmt::format("the older ReqIF namespace {:?}; read as ReqIF 1.2 ({:?})",
                               reading.names.uri(), kReqifNamespace));
      return;
    case ReqifNamespace::kOther:
      reading.warn(root, "",
                   fmt::format("the namespace {:?} is not ReqIF's ({:?}); read as ReqIF 1.2",
                               reading.names.uri(), kReqifNamespace));
      return;
    case ReqifNamespace::kMissing:
      reading.warn(
          root, "",
          fmt::format("no namespace is declared; read as ReqIF 1.2 ({:?})", kReqifNamespace));
      return;
  }
}

}  // namespace

ReqifDocument read_reqif(std::string_view bytes, const std::string& file) {
  pugi::xml_document xml;
  // The encoding is given as UTF-8, so pugixml does not guess it. load_buffer works on a copy of
  // its own, which leaves `bytes` unchanged for counting lines.
  const pugi::xml_parse_result parsed =
      xml.load_buffer(bytes.data(), bytes.size(), kParseOptions, pugi::encoding_utf8);
  if (!parsed) {
    // The parser reports a byte offset; the line index is built here just for the error, as
    // `reading` does not exist yet.
    fail_interchange(file, LineIndex(bytes).line_of(parsed.offset),
                     fmt::format("invalid XML: {}", parsed.description()));
  }
  // The DOCTYPE is a sibling of the root element, so the document's own children are searched.
  // This works only because parse_doctype is among the options; without it pugixml would drop the
  // node unseen.
  for (const pugi::xml_node& node : xml.children()) {
    if (node.type() == pugi::node_doctype) {
      fail_interchange(file, LineIndex(bytes).line_of(node.offset_debug()),
                       "a DOCTYPE is not read: ReqIF declares no DTD, and a DTD's entities could "
                       "expand without bound");
    }
  }
  const pugi::xml_node root = xml.document_element();
  ReqifDocument document;
  // It refers to `document` and does not copy it, so what the functions below add ends up in the
  // value returned.
  ReqifReading reading(file, bytes, root, document);
  // Compared by local name, so a namespace prefix or an unexpected namespace does not refuse the
  // file; the namespace is judged separately, by a warning.
  if (ReqifNames::local_name(root) != "REQ-IF") {
    fail_interchange(file, reading.line_of(root),
                     fmt::format("the root element is <{}>, not the <REQ-IF> of a ReqIF file",
                                 std::string_view(root.name())));
  }
  warn_about_namespace(reading, root);
  const ReqifNames& names = reading.names;
  // No step is checked, since pugixml lets a missing element be asked on as a null node; a file
  // without a header gets an empty title.
  document.title =
      names.child(names.child(names.child(root, "THE-HEADER"), "REQ-IF-HEADER"), "TITLE")
          .text()
          .as_string();
  const pugi::xml_node content = names.child(names.child(root, "CORE-CONTENT"), "REQ-IF-CONTENT");
  // The order matters: types look up datatypes, objects look up types, and the object index must
  // see every object before a relation or hierarchy refers to one. Relations may therefore name
  // objects that stand anywhere in the file.
  read_datatypes(reading, content);
  read_spec_types(reading, content);
  read_objects(reading, content);
  const auto objects = index_objects(reading);
  read_relations(reading, content, objects);
  read_specifications(reading, content, objects);
  return document;
}

}  // namespace tool
