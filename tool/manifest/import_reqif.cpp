/*
 * Turns a ReqIF document or a needs.json file into an ImportedSource: attribute definitions,
 * requirements and warnings, which parse_manifest then joins to the manifest. The ReqIF path fills
 * one importer object in three passes whose order matters. Attribute definitions come first,
 * because an object keeps just the values whose names are defined; objects come next; relations
 * come last, because both ends are looked up among the requirements already taken. The needs path
 * is a single loop that stores each need's links as parent ids without looking them up, leaving
 * that check to link_hierarchy.
 */
#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include <fmt/format.h>

#include "tool/base/ascii_case.h"
#include "tool/base/requirement_id.h"
#include "tool/manifest/import_source.h"
#include "tool/manifest/requirement_keys.h"

namespace tool {

namespace {

// The standard attributes that hold a requirement's type and rationale, as quillmark export
// writes them: a source's `type` wins over the file's.
constexpr std::string_view kTypeName = "ReqIF.Category";
constexpr std::string_view kRationaleName = "ReqIF.Description";

// ASCII ranges only, so the answer does not depend on the locale and the bytes of a multi-byte
// UTF-8 character are not letters.
bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The default when a source names no refines_relations: what tools call such relations.
bool means_refines(const SourceDeclaration& source, std::string_view long_name) {
  // A list given by the source replaces the default words and is matched exactly, case included.
  // An empty list therefore makes no relation a parent link, and they all become related links.
  if (source.refines_relations) {
    return std::ranges::find(*source.refines_relations, long_name) !=
           source.refines_relations->end();
  }
  // The words are sought anywhere in the lowercased name: "Derived From" becomes "derived from",
  // which contains "derive".
  const std::string lower = lowercase_ascii(long_name);
  return lower.find("refine") != std::string::npos || lower.find("derive") != std::string::npos ||
         lower.find("parent") != std::string::npos;
}

// Falls back to the identifier itself when no element has it, so that an object or relation of an
// undeclared type still has a name to filter by or to show.
template <class Element>
std::string long_name_of(const std::vector<Element>& elements, const std::string& identifier) {
  const auto found = std::ranges::find(elements, identifier, &Element::identifier);
  return found == elements.end() ? identifier : found->long_name;
}

// The values of an enumeration that holds one value at a time; nothing for free text.
std::optional<std::vector<std::string>> declared_values(
    const ReqifDocument& document, const ReqifAttributeDefinition& definition) {
  // A multi-valued enumeration is treated as free text, like the kinds that are not enumerations.
  if (definition.kind != ReqifKind::kEnumeration || definition.multi_valued) {
    return std::nullopt;
  }
  const auto datatype =
      std::ranges::find(document.datatypes, definition.datatype, &ReqifDatatype::identifier);
  // A datatype that is missing or lists no values also gives nullopt, which stands for free text,
  // rather than an empty list of values.
  if (datatype == document.datatypes.end() || datatype->values.empty()) {
    return std::nullopt;
  }
  std::vector<std::string> values;
  for (const ReqifEnumValue& value : datatype->values) {
    const std::string& name = value.long_name.empty() ? value.identifier : value.long_name;
    // Each name is kept once, in the order first seen: "Low", "High", "Low" gives "Low", "High".
    if (std::ranges::find(values, name) == values.end()) {
      values.push_back(name);
    }
  }
  return values;
}

// Imports one document and is good for one call of take(), which moves the result out. It keeps
// references to the source, the document and the shown name, so these must outlive it.
// Requirements and attributes are remembered by position, not by pointer, because their vectors
// still grow while the maps are filled.
class ReqifImport {
 public:
  // The two names serve different ends: `file` is stored in the result and in each requirement,
  // while `shown` appears in warnings and attribute descriptions. The document's own warnings are
  // copied first, so those added here follow them.
  ReqifImport(const SourceDeclaration& source, const std::string& file,
              const ReqifDocument& document, const std::string& shown)
      : source_(source), file_(shown), document_(document) {
    imported_.where = source.where;
    imported_.file = file;
    imported_.warnings = document.warnings;
  }

  ImportedSource take() {
    define_attributes();
    for (const ReqifObject& object : document_.objects) {
      if (taken_type(object)) {
        add_object(object);
      }
    }
    // One warning stands for all such objects, placed at the line of the first, so that a document
    // without the id attribute does not give a warning per object.
    if (identifiers_taken_ > 0) {
      warn(first_identifier_line_, "",
           fmt::format("{} spec-object(s) have no \"{}\": their IDENTIFIER is taken as the id",
                       identifiers_taken_, source_.id));
    }
    for (const ReqifRelation& relation : document_.relations) {
      add_relation(relation);
    }
    // The move is needed because a returned member, unlike a local variable, would otherwise be
    // copied.
    return std::move(imported_);
  }

 private:
  // Read into the requirement's own fields, or, "quillmark." ones, what quillmark export
  // wrote of its verdict: states and evidence counts are not the requirement's, and reading
  // them back as attributes would change its fingerprint on every run.
  bool mapped(std::string_view long_name) const {
    // A mapped name does not enter names_, so add_object does not copy its value as an attribute
    // too. "ReqIF.ChapterName" is held back even when the source maps the title elsewhere, since
    // add_object falls back to it.
    return long_name == source_.id || long_name == source_.title || long_name == source_.text ||
           long_name == "ReqIF.ChapterName" || long_name == kTypeName ||
           long_name == kRationaleName || long_name.starts_with("quillmark.");
  }

  // Without object_types each object is taken; otherwise the long name of its type must be listed
  // exactly.
  bool taken_type(const ReqifObject& object) const {
    return !source_.object_types ||
           std::ranges::find(*source_.object_types,
                             long_name_of(document_.object_types, object.type)) !=
               source_.object_types->end();
  }

  void warn(std::size_t line, std::string element, std::string message) {
    imported_.warnings.push_back({file_, line, std::move(element), std::move(message)});
  }

  // One attribute per long name, whatever the types that define it; definitions of one name
  // whose values differ read as free text.
  void define_attributes() {
    for (const ReqifSpecType& type : document_.object_types) {
      // Types that are not taken are left out here as well, so their value lists cannot turn an
      // attribute shared with a taken type into free text.
      if (source_.object_types &&
          std::ranges::find(*source_.object_types, type.long_name) == source_.object_types->end()) {
        continue;
      }
      for (const ReqifAttributeDefinition& definition : type.attributes) {
        define(definition);
      }
    }
  }

  // The first definition of a long name creates the attribute; a later one can only widen it to
  // free text. If one type allows "Low", "High" and another "Low", "Medium", "High", the lists
  // differ and the values are reset. The same values in another order also count as different.
  void define(const ReqifAttributeDefinition& definition) {
    const std::string& long_name =
        definition.long_name.empty() ? definition.identifier : definition.long_name;
    if (mapped(long_name) || names_.contains(long_name)) {
      if (names_.contains(long_name)) {
        // Neither at() can throw: define() gives each attribute name it puts in names_ a place in
        // positions_ as well.
        AttributeDefinition& known = imported_.attributes[positions_.at(names_.at(long_name))];
        if (known.values != declared_values(document_, definition)) {
          known.values.reset();
        }
      }
      return;
    }
    const std::optional<std::string> name = imported_attribute_name(long_name);
    // A refused attribute gets no entry in names_, so add_object drops its values too.
    if (!name || is_own_key(*name)) {
      warn(0, definition.identifier,
           fmt::format("attribute \"{}\" is not read: {}", long_name,
                       name ? fmt::format("\"{}\" is a requirement's own key", *name)
                            : std::string("its name starts with no letter")));
      return;
    }
    names_.emplace(long_name, *name);
    if (positions_.contains(*name)) {
      return;  // Two long names that read as one name ("Risk level", "risk_level").
    }
    // The size before the push_back is the index the new definition is about to take.
    positions_.emplace(*name, imported_.attributes.size());
    imported_.attributes.push_back({*name, fmt::format("\"{}\" of {}", long_name, file_),
                                    declared_values(document_, definition)});
  }

  // An empty value counts as absent, which lets the callers move on to their next choice.
  std::optional<std::string> value_of(const ReqifObject& object, std::string_view long_name) const {
    const ReqifValue* value = object.named(long_name);
    if (value == nullptr || value->text.empty()) {
      return std::nullopt;
    }
    return value->text;
  }

  void add_object(const ReqifObject& object) {
    Requirement requirement;
    if (auto id = value_of(object, source_.id)) {
      requirement.id = std::move(*id);
    } else {
      requirement.id = object.identifier;
      // The post-increment yields 0 for the first such object alone, so the line kept is that of
      // the first.
      if (identifiers_taken_++ == 0) {
        first_identifier_line_ = object.line;
      }
    }
    // Returning before the object enters objects_ also drops each relation that has it as an end.
    if (!is_requirement_id(requirement.id)) {
      warn(
          object.line, object.identifier,
          fmt::format("spec-object skipped: its id \"{}\" {}", requirement.id, kRequirementIdRule));
      return;
    }
    // The title is the first non-empty one of the mapped attribute, "ReqIF.ChapterName" and the
    // object's long name; with none of them it stays unset.
    requirement.title = value_of(object, source_.title);
    if (!requirement.title) {
      requirement.title = value_of(object, "ReqIF.ChapterName");
    }
    if (!requirement.title && !object.long_name.empty()) {
      requirement.title = object.long_name;
    }
    requirement.text = value_of(object, source_.text);
    requirement.rationale = value_of(object, kRationaleName);
    requirement.type = source_.type ? source_.type : value_of(object, kTypeName);
    requirement.required_stages = source_.required_stages;
    // With the line, this is the place fail_at_link reports when a parent link is wrong.
    requirement.file = imported_.file;
    requirement.line = object.line;
    if (source_.status) {
      requirement.attributes.push_back({"status", *source_.status});
    }
    for (const ReqifValue& value : object.values) {
      const auto name = names_.find(value.long_name);
      // The source's own status wins over one the file gives.
      if (name != names_.end() && !value.text.empty() &&
          !(source_.status && name->second == "status")) {
        requirement.attributes.push_back({name->second, value.text});
      }
    }
    // If two objects share an identifier, emplace keeps the first, and relations attach to that
    // one.
    objects_.emplace(object.identifier, imported_.requirements.size());
    imported_.requirements.push_back(std::move(requirement));
  }

  // The source is the child and the target the parent: a "derives from" relation from REQ-2 to
  // REQ-1 makes REQ-2 refine REQ-1.
  void add_relation(const ReqifRelation& relation) {
    const auto source = objects_.find(relation.source);
    const auto target = objects_.find(relation.target);
    // An end that is not taken (of another type, skipped, or missing, which the reader
    // warned of) takes the relation with it.
    if (source == objects_.end() || target == objects_.end()) {
      return;
    }
    Requirement& child = imported_.requirements[source->second];
    const std::string& parent = imported_.requirements[target->second].id;
    const std::string type = long_name_of(document_.relation_types, relation.type);
    // Related links take no part in the hierarchy, so repeats and links to itself are kept.
    if (!means_refines(source_, type)) {
      child.related.push_back({type, parent});
      return;
    }
    // Kept as a parent, this would be a cycle of one, and check_no_cycle would end the whole parse
    // with an error; a warning lets the import go on.
    if (parent == child.id) {
      warn(relation.line, relation.identifier,
           fmt::format("relation \"{}\" of \"{}\" to itself is not read", type, child.id));
      return;
    }
    // link_hierarchy adds the child once per link, so a repeated parent would list it twice among
    // that parent's children.
    if (std::ranges::find(child.refines, parent, &ParentLink::id) == child.refines.end()) {
      child.refines.push_back({parent, relation.line, 0});
    }
  }

  const SourceDeclaration& source_;
  // The name warnings give the file.
  const std::string& file_;
  const ReqifDocument& document_;
  ImportedSource imported_;
  // Long name to attribute name, and attribute name to its place in imported_.attributes.
  std::map<std::string, std::string, std::less<>> names_;
  std::map<std::string, std::size_t, std::less<>> positions_;
  // Spec-object identifier to its place in imported_.requirements.
  std::unordered_map<std::string, std::size_t> objects_;
  std::size_t identifiers_taken_ = 0;
  std::size_t first_identifier_line_ = 0;
};

}  // namespace

// Works byte by byte, so a character of two UTF-8 bytes becomes two underscores: "Größe" reads
// "gr____e".
std::optional<std::string> imported_attribute_name(std::string_view long_name) {
  std::string name;
  for (char c : long_name) {
    const char lower = ascii_lower(c);
    const bool kept = is_letter(lower) || (lower >= '0' && lower <= '9') || lower == '-';
    name += kept ? lower : '_';
  }
  // "2nd level" and " Risk" (read as "_risk") both give nothing, since neither result starts with
  // a letter.
  if (name.empty() || !is_letter(name.front())) {
    return std::nullopt;
  }
  return name;
}

ImportedSource import_reqif(const SourceDeclaration& source, const std::string& file,
                            const ReqifDocument& document, const std::string& shown) {
  return ReqifImport(source, file, document, shown).take();
}

// A link may name a requirement of another source or of the manifest itself, so it is not checked
// here. If the id is declared nowhere, link_hierarchy ends the parse with an error.
ImportedSource import_needs(const SourceDeclaration& source, const std::string& file,
                            const NeedsFile& needs) {
  ImportedSource imported{source.where, file, {}, {}, needs.warnings};
  // A need's tags, as free text, once any need of the file has some.
  const bool tagged =
      std::ranges::any_of(needs.needs, [](const Need& need) { return !need.tags.empty(); });
  if (tagged) {
    imported.attributes.push_back({"tags", fmt::format("the tags of the needs of {}", file), {}});
  }
  // A listed field is defined even when no need of the file has it.
  for (const std::string& field : source.fields) {
    imported.attributes.push_back({field, fmt::format("the field of the needs of {}", file), {}});
  }
  for (const Need& need : needs.needs) {
    // The type filter comes before the id check, so a need of another type gives no warning about
    // its id.
    if (source.object_types &&
        std::ranges::find(*source.object_types, need.type) == source.object_types->end()) {
      continue;
    }
    if (!is_requirement_id(need.id)) {
      imported.warnings.push_back(
          {file, need.line, need.id,
           fmt::format("need skipped: its id \"{}\" {}", need.id, kRequirementIdRule)});
      continue;
    }
    Requirement requirement;
    requirement.id = need.id;
    // Empty strings count as absent: title and text stay unset instead of being set to "".
    if (!need.title.empty()) {
      requirement.title = need.title;
    }
    if (!need.content.empty()) {
      requirement.text = need.content;
    }
    // The source's type and status win over the need's own.
    requirement.type = source.type;
    if (!requirement.type && !need.type.empty()) {
      requirement.type = need.type;
    }
    requirement.required_stages = source.required_stages;
    requirement.file = file;
    requirement.line = need.line;
    if (source.status) {
      requirement.attributes.push_back({"status", *source.status});
    } else if (!need.status.empty()) {
      requirement.attributes.push_back({"status", need.status});
    }
    if (!need.tags.empty()) {
      // The tags become one value: "safety" and "ui" give "safety, ui".
      requirement.attributes.push_back({"tags", fmt::format("{}", fmt::join(need.tags, ", "))});
    }
    for (const std::string& field : source.fields) {
      if (const auto found = need.fields.find(field); found != need.fields.end()) {
        requirement.attributes.push_back({field, found->second});
      }
    }
    for (const std::string& link : need.links) {
      // Links to itself and repeats are dropped without a warning; the first would be a cycle, the
      // second would list the child twice.
      if (link != need.id && std::ranges::find(requirement.refines, link, &ParentLink::id) ==
                                 requirement.refines.end()) {
        // The link takes the need's line, so an error about an undeclared parent points at the
        // need.
        requirement.refines.push_back({link, need.line, 0});
      }
    }
    imported.requirements.push_back(std::move(requirement));
  }
  return imported;
}

}  // namespace tool
