/*
 * Builds a ReqIF document in memory with pugixml and saves it in one step. ReqifWriter first lays
 * down the datatypes and types, taken from ReqifDefinitions, then one object per requirement, the
 * refines relations between them, and a specification that arranges them as a tree. Elements refer
 * to one another by identifiers that are recomputed from a kind and a key wherever they are
 * needed, so no table of them is kept. Writing the objects also records which requirements are
 * present, and the relations and the tree depend on that record.
 */
#include "tool/export/write_reqif.h"

#include <map>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "tool/export/export_fingerprint.h"
#include "tool/export/reqif_definitions.h"
#include "tool/export/stable_identifier.h"
#include "tool/export/xml_safe_text.h"
#include "tool/report/version.h"

namespace tool {

namespace {

constexpr std::string_view kXhtmlNamespace = "http://www.w3.org/1999/xhtml";
// The MAX-LENGTH of strings and the MAX of counts: the largest 32-bit int, which every
// reader of ReqIF holds.
constexpr std::string_view kLargestInt = "2147483647";

// Builds the document; every name it writes from the manifest goes through xml_safe_text.
class ReqifWriter {
 public:
  // Where no time is given the epoch stands in, because the document needs a time in its header
  // and on its elements. Reading the clock would make two exports of the same input differ.
  explicit ReqifWriter(const ExportInput& input)
      : input_(input),
        project_(xml_safe_text(input.project_name)),
        time_(input.written_at ? fmt::format("{:%Y-%m-%dT%H:%M:%SZ}", *input.written_at)
                               : "1970-01-01T00:00:00Z"),
        definitions_(input) {}

  // Meant to be called once per writer, since it appends to document_. The sections may not be
  // reordered freely: write_objects fills exported_, and if it ran later, write_relations would
  // find no parent and write_specification would make each requirement a root.
  void write(std::ostream& out) {
    pugi::xml_node declaration = document_.append_child(pugi::node_declaration);
    declaration.append_attribute("version").set_value("1.0");
    declaration.append_attribute("encoding").set_value("UTF-8");
    pugi::xml_node root = document_.append_child("REQ-IF");
    root.append_attribute("xmlns").set_value("http://www.omg.org/spec/ReqIF/20110401/reqif.xsd");
    root.append_attribute("xmlns:xhtml").set_value(std::string(kXhtmlNamespace).c_str());
    write_header(root.append_child("THE-HEADER"));
    pugi::xml_node content = root.append_child("CORE-CONTENT").append_child("REQ-IF-CONTENT");
    write_datatypes(content.append_child("DATATYPES"));
    write_types(content.append_child("SPEC-TYPES"));
    write_objects(content.append_child("SPEC-OBJECTS"));
    write_relations(content.append_child("SPEC-RELATIONS"));
    write_specification(content.append_child("SPECIFICATIONS"));
    // The encoding must stay the one named in the declaration above.
    document_.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
  }

 private:
  // Equal arguments give equal identifiers, which is what ties references to their targets:
  // id("req", X) names the object of X, both ends of its relations and its place in the tree. The
  // hash takes the project name as given, not the XML-safe project_, so changing one for the other
  // could change the identifiers.
  std::string id(std::string_view kind, std::string_view key) const {
    return stable_identifier(kind, input_.project_name, key);
  }

  // An element every ReqIF identifiable is: IDENTIFIER, LAST-CHANGE and a LONG-NAME.
  pugi::xml_node identifiable(pugi::xml_node parent, std::string_view element,
                              const std::string& identifier, std::string_view long_name) {
    // pugixml takes null-terminated strings, which a string_view does not promise, hence the
    // temporary. It copies what it is given, so temporaries are fine here and below.
    pugi::xml_node node = parent.append_child(std::string(element).c_str());
    node.append_attribute("IDENTIFIER").set_value(identifier.c_str());
    node.append_attribute("LAST-CHANGE").set_value(time_.c_str());
    // An empty name means that the element gets no LONG-NAME at all; objects, relations and tree
    // nodes are written that way.
    if (!long_name.empty()) {
      node.append_attribute("LONG-NAME").set_value(xml_safe_text(long_name).c_str());
    }
    return node;
  }

  void write_header(pugi::xml_node header_parent) {
    // Not built with identifiable, because the header carries its time as a CREATION-TIME element
    // and has no LAST-CHANGE.
    pugi::xml_node header = header_parent.append_child("REQ-IF-HEADER");
    header.append_attribute("IDENTIFIER").set_value(id("header", "").c_str());
    header.append_child("CREATION-TIME").text().set(time_.c_str());
    header.append_child("REQ-IF-TOOL-ID").text().set("quillmark");
    header.append_child("REQ-IF-VERSION").text().set("1.0");
    header.append_child("SOURCE-TOOL-ID")
        .text()
        .set(fmt::format("quillmark {}", tool_version()).c_str());
    header.append_child("TITLE").text().set(fmt::format("{} requirements", project_).c_str());
  }

  // Writes one datatype for each of the string, XHTML and integer kinds, whether or not a
  // definition uses it, and then one for each enumeration attribute. write_types refers to these
  // by identifier, so the identifiers written here must be the ones the definitions hold in their
  // datatype field.
  void write_datatypes(pugi::xml_node datatypes) {
    identifiable(datatypes, "DATATYPE-DEFINITION-STRING",
                 definitions_.datatype_of(ReqifValueKind::kString), "String")
        .append_attribute("MAX-LENGTH")
        .set_value(std::string(kLargestInt).c_str());
    identifiable(datatypes, "DATATYPE-DEFINITION-XHTML",
                 definitions_.datatype_of(ReqifValueKind::kXhtml), "XHTML");
    pugi::xml_node integer =
        identifiable(datatypes, "DATATYPE-DEFINITION-INTEGER",
                     definitions_.datatype_of(ReqifValueKind::kInteger), "Count");
    integer.append_attribute("MAX").set_value(std::string(kLargestInt).c_str());
    // The integer kind holds counts of evidence, which cannot be negative.
    integer.append_attribute("MIN").set_value("0");
    for (const ReqifDefinition& definition : definitions_.all()) {
      if (definition.kind != ReqifValueKind::kEnumeration) {
        continue;
      }
      pugi::xml_node enumeration = identifiable(datatypes, "DATATYPE-DEFINITION-ENUMERATION",
                                                definition.datatype, definition.long_name);
      pugi::xml_node values = enumeration.append_child("SPECIFIED-VALUES");
      // KEY is the position in the declared order: the values low, medium and high get 0, 1 and 2.
      // Adding a value in front shifts the later keys, but objects refer to a value by its
      // identifier and not by its key.
      for (std::size_t key = 0; key < definition.values.size(); ++key) {
        const auto& [identifier, name] = definition.values[key];
        pugi::xml_node embedded = identifiable(values, "ENUM-VALUE", identifier, name)
                                      .append_child("PROPERTIES")
                                      .append_child("EMBEDDED-VALUE");
        // The cast picks one integer overload of set_value, whatever type size_t is on the
        // platform.
        embedded.append_attribute("KEY").set_value(static_cast<unsigned long long>(key));
        embedded.append_attribute("OTHER-CONTENT").set_value("");
      }
    }
  }

  // Declares the single object type with its attributes, the relation type and the specification
  // type. The keys passed to id here are repeated where the objects, relations and specification
  // name their type, so a change to one must be made in both places.
  void write_types(pugi::xml_node types) {
    pugi::xml_node attributes =
        identifiable(types, "SPEC-OBJECT-TYPE", id("type", "requirement"), "Requirement")
            .append_child("SPEC-ATTRIBUTES");
    for (const ReqifDefinition& definition : definitions_.all()) {
      // The suffix selects the element names: for XHTML, ATTRIBUTE-DEFINITION-XHTML with a
      // DATATYPE-DEFINITION-XHTML-REF inside.
      const std::string suffix(reqif_value_kind_suffix(definition.kind));
      pugi::xml_node node = identifiable(attributes, "ATTRIBUTE-DEFINITION-" + suffix,
                                         definition.identifier, definition.long_name);
      if (definition.kind == ReqifValueKind::kEnumeration) {
        // Matches set_enumeration, which writes at most one value reference per attribute.
        node.append_attribute("MULTI-VALUED").set_value(false);
      }
      node.append_child("TYPE")
          .append_child(fmt::format("DATATYPE-DEFINITION-{}-REF", suffix).c_str())
          .text()
          .set(definition.datatype.c_str());
    }
    identifiable(types, "SPEC-RELATION-TYPE", id("type", "refines"), "refines");
    identifiable(types, "SPECIFICATION-TYPE", id("type", "specification"),
                 "Requirements specification");
  }

  // Creates the shell that the setters below share: the value element of the right kind with the
  // reference to its definition. The caller adds the value itself, as an attribute for strings and
  // integers and as a child element for the other two kinds.
  pugi::xml_node value_node(pugi::xml_node values, const ReqifDefinition& definition) {
    const std::string suffix(reqif_value_kind_suffix(definition.kind));
    pugi::xml_node node = values.append_child(("ATTRIBUTE-VALUE-" + suffix).c_str());
    node.append_child("DEFINITION")
        .append_child(("ATTRIBUTE-DEFINITION-" + suffix + "-REF").c_str())
        .text()
        .set(definition.identifier.c_str());
    return node;
  }

  void set_string(pugi::xml_node values, std::string_view name, std::string_view value) {
    value_node(values, definitions_.named(name))
        .append_attribute("THE-VALUE")
        .set_value(xml_safe_text(value).c_str());
  }

  void set_integer(pugi::xml_node values, std::string_view name, std::size_t value) {
    value_node(values, definitions_.named(name))
        .append_attribute("THE-VALUE")
        .set_value(static_cast<unsigned long long>(value));
  }

  // Finds the value by its exact name and writes a reference to its identifier. A value that is
  // not among the declared ones writes nothing, and since value_node is called only after a match,
  // no half-filled element is left behind.
  void set_enumeration(pugi::xml_node values, std::string_view name, std::string_view value) {
    const ReqifDefinition& definition = definitions_.named(name);
    for (const auto& [identifier, long_name] : definition.values) {
      if (long_name == value) {
        value_node(values, definition)
            .append_child("VALUES")
            .append_child("ENUM-VALUE-REF")
            .text()
            .set(identifier.c_str());
        return;
      }
    }
  }

  // The statement as XHTML: one div, its lines apart by <br/>, as the readers of ReqIF
  // tools show them.
  void set_xhtml(pugi::xml_node values, std::string_view name, std::string_view text) {
    pugi::xml_node div = value_node(values, definitions_.named(name))
                             .prepend_child("THE-VALUE")
                             .append_child("xhtml:div");
    const std::string safe = xml_safe_text(text);
    std::size_t begin = 0;
    // Runs once more when begin equals the size, so that a final newline still gives its break.
    // The text "a\n\nb" gives a, two breaks and b; "a\n" gives a and one break; an empty text
    // leaves the div empty.
    while (begin <= safe.size()) {
      // find returns npos on the last line, and min turns that into the end of the text.
      const std::size_t end = std::min(safe.find('\n', begin), safe.size());
      std::string line = safe.substr(begin, end - begin);
      // Lines that end in CRLF lose the carriage return, which would otherwise stay in the text.
      if (!line.empty() && line.back() == '\r') {
        line.pop_back();
      }
      // The break goes before each line but the first, so breaks separate the lines and empty
      // lines still count.
      if (begin > 0) {
        div.append_child("xhtml:br");
      }
      if (!line.empty()) {
        div.append_child(pugi::node_pcdata).set_value(line.c_str());
      }
      begin = end + 1;
    }
  }

  // Writes one requirement as an object with its values. Optional parts that are absent get no
  // value element, so a reader can tell a missing title from an empty one. Each name used here
  // must be known to definitions_, because named() expects one of its own.
  void write_object(pugi::xml_node objects, const RequirementTrace& traced) {
    const Requirement& requirement = *traced.requirement;
    pugi::xml_node object = identifiable(objects, "SPEC-OBJECT", id("req", requirement.id), "");
    pugi::xml_node values = object.append_child("VALUES");
    set_string(values, "ReqIF.ForeignID", requirement.id);
    if (requirement.title) {
      set_string(values, "ReqIF.Name", *requirement.title);
    }
    if (requirement.text) {
      set_xhtml(values, "ReqIF.Text", *requirement.text);
    }
    if (requirement.type) {
      set_string(values, "ReqIF.Category", *requirement.type);
    }
    if (requirement.rationale) {
      set_string(values, "ReqIF.Description", *requirement.rationale);
    }
    for (const AttributeValue& attribute : requirement.attributes) {
      const ReqifDefinition& definition = definitions_.named(attribute.name);
      // The kind comes from the definition, not from the value: enumeration attributes become
      // references, and the others go out as strings.
      if (definition.kind == ReqifValueKind::kEnumeration) {
        set_enumeration(values, attribute.name, attribute.value);
      } else {
        set_string(values, attribute.name, attribute.value);
      }
    }
    // Both verdicts go through set_enumeration, so the names from requirement_state_name must
    // match the values declared for these two attributes.
    const ExportedStanding standing = exported_standing(input_, traced);
    set_enumeration(values, "quillmark.state", requirement_state_name(standing.own));
    set_enumeration(values, "quillmark.deepState", requirement_state_name(standing.deep));
    // A count is written for each stage, 0 included. The name is put together as in the
    // definitions: a stage called unit gives "quillmark.evidence.unit".
    for (const Stage stage : input_.manifest.stages.all()) {
      set_integer(values, fmt::format("quillmark.evidence.{}", input_.manifest.stages.name(stage)),
                  traced.stage(stage).evidence.size());
    }
    if (const auto fingerprint = export_fingerprint(input_.manifest, requirement)) {
      set_string(values, "quillmark.fingerprint", *fingerprint);
    }
    object.append_child("TYPE")
        .append_child("SPEC-OBJECT-TYPE-REF")
        .text()
        .set(id("type", "requirement").c_str());
  }

  void write_objects(pugi::xml_node objects) {
    for (std::size_t i = 0; i < input_.trace.requirements.size(); ++i) {
      // The position is kept, not just the id, because write_specification uses it as an index
      // into the trace.
      exported_[input_.trace.requirements[i].requirement->id] = i;
      write_object(objects, input_.trace.requirements[i]);
    }
  }

  // A relation from each requirement to each parent in the file: one to a requirement out
  // of scope would point at nothing.
  void write_relations(pugi::xml_node relations) {
    // The same for each relation, so it is computed once outside the loops.
    const std::string type = id("type", "refines");
    for (const RequirementTrace& traced : input_.trace.requirements) {
      const std::string& child = traced.requirement->id;
      for (const ParentLink& parent : traced.requirement->refines) {
        if (!exported_.contains(parent.id)) {
          continue;
        }
        pugi::xml_node relation =
            identifiable(relations, "SPEC-RELATION", id("rel", child + '\0' + parent.id), "");
        // The relation reads as "source refines target": the child is the source and the parent
        // the target.
        relation.append_child("SOURCE")
            .append_child("SPEC-OBJECT-REF")
            .text()
            .set(id("req", child).c_str());
        relation.append_child("TARGET")
            .append_child("SPEC-OBJECT-REF")
            .text()
            .set(id("req", parent.id).c_str());
        relation.append_child("TYPE")
            .append_child("SPEC-RELATION-TYPE-REF")
            .text()
            .set(type.c_str());
      }
    }
  }

  // The position in the trace of the first parent in the file, or nothing for a root.
  std::optional<std::size_t> tree_parent(const Requirement& requirement) const {
    // Goes by the order in which the requirement lists its parents. One that refines A and then B,
    // with A not in the file, is placed under B; with both present it is placed under A, and B
    // shows only as a relation.
    for (const ParentLink& parent : requirement.refines) {
      if (const auto found = exported_.find(parent.id); found != exported_.end()) {
        return found->second;
      }
    }
    return std::nullopt;
  }

  // Arranges the requirements as a tree in two steps: it first sorts each position into its
  // parent's list or the roots, then creates the nodes from the roots down. As tree_parent gives
  // at most one parent, a requirement gets no more than one node, and its id is enough of a key
  // for the node's identifier.
  void write_specification(pugi::xml_node specifications) {
    pugi::xml_node specification =
        identifiable(specifications, "SPECIFICATION", id("specification", ""), project_);
    const auto& requirements = input_.trace.requirements;
    // Indexed by position in the trace, as the numbers in roots and pending are.
    std::vector<std::vector<std::size_t>> children(requirements.size());
    std::vector<std::size_t> roots;
    for (std::size_t i = 0; i < requirements.size(); ++i) {
      if (const auto parent = tree_parent(*requirements[i].requirement)) {
        children[*parent].push_back(i);
      } else {
        roots.push_back(i);
      }
    }
    pugi::xml_node top = specification.append_child("CHILDREN");
    // A stack, not recursion: a chain of refines as long as the manifest is written too.
    std::vector<std::pair<pugi::xml_node, std::size_t>> pending;
    // Pushed in reverse, because the stack hands back the last entry first. With roots 0 and 3,
    // and 1 and 2 below 0, the nodes are made in the order 0, 1, 2, 3, so siblings keep the order
    // of the trace.
    for (auto root = roots.rbegin(); root != roots.rend(); ++root) {
      pending.emplace_back(top, *root);
    }
    while (!pending.empty()) {
      // Copied out before the pop, since a reference into the vector would dangle after it. The
      // node is a light handle into the document and stays valid while the document grows.
      const auto [parent, index] = pending.back();
      pending.pop_back();
      const std::string& requirement_id = requirements[index].requirement->id;
      pugi::xml_node node = identifiable(parent, "SPEC-HIERARCHY", id("node", requirement_id), "");
      node.append_child("OBJECT")
          .append_child("SPEC-OBJECT-REF")
          .text()
          .set(id("req", requirement_id).c_str());
      // A leaf gets no CHILDREN element, so none is written empty.
      if (children[index].empty()) {
        continue;
      }
      pugi::xml_node below = node.append_child("CHILDREN");
      for (auto child = children[index].rbegin(); child != children[index].rend(); ++child) {
        pending.emplace_back(below, *child);
      }
    }
    specification.append_child("TYPE")
        .append_child("SPECIFICATION-TYPE-REF")
        .text()
        .set(id("type", "specification").c_str());
  }

  // Not owned: the input must outlive the writer.
  const ExportInput& input_;
  // The project name made fit for XML, for text that people read; identifiers use the raw name.
  const std::string project_;
  // The one timestamp of the document, used for the header and each LAST-CHANGE.
  const std::string time_;
  pugi::xml_document document_;
  const ReqifDefinitions definitions_;
  // The position in the trace of each requirement written, by id.
  std::map<std::string, std::size_t, std::less<>> exported_;
};

}  // namespace

// The writer serves for this one call and is then dropped. Nothing reaches the stream until the
// whole document has been built.
void write_reqif(std::ostream& out, const ExportInput& input) {
  ReqifWriter(input).write(out);
}

}  // namespace tool
