/*
 * Writes the traced requirements as one JSON document holding a single version: an object of needs
 * keyed by id, and a schema that declares their fields. write_needs_json first gathers what the
 * needs share, the ids present and the groups of each requirement, then has need() build them one
 * by one. needs_schema() works from the manifest alone, while need() works from the trace. Since
 * the schema forbids undeclared properties, the two must agree on every field name, which is why
 * both go through extra_name and evidence_field.
 */
#include "tool/export/write_needs_json.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "tool/report/version.h"

namespace tool {

namespace {

using Json = nlohmann::ordered_json;

// The fields of a need that sphinx-needs itself defines and an attribute must not take.
constexpr std::array<std::string_view, 24> kNeedFields = {
    "id",        "title",       "content",      "type",        "status",    "links",
    "tags",      "rationale",   "docname",      "doctype",     "lineno",    "sections",
    "type_name", "is_external", "external_url", "constraints", "layout",    "style",
    "template",  "parts",       "is_need",      "is_part",     "signature", "section_name"};

// An attribute called "layout" is written as "attribute_layout" and "quillmark_x" as
// "attribute_quillmark_x", while "owner" keeps its name. Reserving the whole prefix keeps
// attributes clear of the evidence fields, whose names depend on the manifest's stages.
std::string extra_name(std::string_view attribute) {
  const bool taken =
      std::find(kNeedFields.begin(), kNeedFields.end(), attribute) != kNeedFields.end() ||
      attribute.starts_with("quillmark_");
  return taken ? fmt::format("attribute_{}", attribute) : std::string(attribute);
}

std::string evidence_field(const StageTable& stages, Stage stage) {
  return fmt::format("quillmark_{}_evidence", stages.name(stage));
}

Json field(std::string_view type, std::string_view field_type, std::string_view description) {
  return Json{{"description", description}, {"field_type", field_type}, {"type", type}};
}

Json nullable_string(std::string_view field_type, std::string_view description) {
  Json schema = field("string", field_type, description);
  // Assigning to a key that exists keeps its place in an ordered object, so type stays last.
  schema["type"] = Json::array({"string", "null"});
  return schema;
}

Json string_list(std::string_view field_type, std::string_view description) {
  Json schema = field("array", field_type, description);
  schema["items"] = Json{{"type", "string"}};
  return schema;
}

// The schema of one need: every field this writer sets, and nothing else, so that a
// consumer knows each extra field's type.
Json needs_schema(const Manifest& manifest) {
  // A field added to need() must be declared in this function too, or the needs would break their
  // own schema.
  Json properties{
      {"id", field("string", "core", "ID of the data.")},
      {"title", field("string", "core", "Title of the need.")},
      {"content", field("string", "core", "Content of the need.")},
      {"type", field("string", "core", "Type of the need.")},
      {"status", nullable_string("core", "Status of the need.")},
      {"links", string_list("links", "The requirements it refines.")},
      {"tags", string_list("core", "The groups it belongs to.")},
      {"rationale", field("string", "extra", "Why the requirement exists.")},
  };
  for (const AttributeDefinition& attribute : manifest.attributes) {
    // status is already declared above as a core field. Without this skip extra_name would declare
    // an "attribute_status" that no need carries.
    if (attribute.name == "status") {
      continue;
    }
    Json schema = field("string", "extra", attribute.description);
    // Only an attribute with a declared list of values gets an enum; the others accept any string.
    if (attribute.values) {
      schema["enum"] = *attribute.values;
    }
    properties[extra_name(attribute.name)] = std::move(schema);
  }
  // Shared by both verdict fields, so it is copied into each and not moved.
  Json states = Json::array();
  for (const RequirementState state : kRequirementStates) {
    states.push_back(requirement_state_name(state));
  }
  Json own = field("string", "extra", "Its own verdict: its required stages' evidence.");
  own["enum"] = states;
  properties["quillmark_state"] = std::move(own);
  Json deep = field("string", "extra", "Its verdict in depth: it and all that refine it.");
  deep["enum"] = states;
  properties["quillmark_deep_state"] = std::move(deep);
  for (const Stage stage : manifest.stages.all()) {
    Json count =
        field("integer", "extra",
              fmt::format("The tags that give it {} evidence.", manifest.stages.name(stage)));
    count["minimum"] = 0;
    properties[evidence_field(manifest.stages, stage)] = std::move(count);
  }
  // The rationale and the manifest's attributes are left out of the required list because need()
  // omits them when a requirement has none.
  return Json{{"$schema", "http://json-schema.org/draft-07/schema#"},
              {"type", "object"},
              {"properties", std::move(properties)},
              {"required", Json::array({"id", "title", "content", "type", "status", "links", "tags",
                                        "quillmark_state", "quillmark_deep_state"})},
              {"additionalProperties", false}};
}

// What every need is written from besides its requirement.
struct NeedContext {
  // Held by reference, and the ids below are views into it, so the input must outlive the context.
  const ExportInput& input;
  // The ids in the file.
  std::set<std::string_view> exported;
  // Group names by requirement id. A requirement without an entry keeps the empty tags array that
  // need() starts with.
  std::map<std::string_view, std::vector<std::string_view>> groups;
};

Json need(const NeedContext& context, const RequirementTrace& traced) {
  const ExportInput& input = context.input;
  const std::set<std::string_view>& exported = context.exported;
  const Requirement& requirement = *traced.requirement;
  Json links = Json::array();
  for (const ParentLink& parent : requirement.refines) {
    // A link to a parent outside the export would name a need that the file does not hold.
    if (exported.contains(parent.id)) {
      links.push_back(parent.id);
    }
  }
  const std::string* status = requirement.attribute("status");
  Json need{{"id", requirement.id},
            {"title", requirement.title.value_or("")},
            {"content", requirement.text.value_or("")},
            {"type", requirement.type.value_or("req")},
            {"status", status != nullptr ? Json(*status) : Json(nullptr)},
            {"links", std::move(links)},
            {"tags", Json::array()}};
  if (const auto groups = context.groups.find(requirement.id); groups != context.groups.end()) {
    need["tags"] = groups->second;
  }
  // Left out when absent, not written as null: the schema types it as a plain string, and only
  // status may be null.
  if (requirement.rationale) {
    need["rationale"] = *requirement.rationale;
  }
  for (const AttributeValue& attribute : requirement.attributes) {
    // status was set above as a core field, and writing it here again would add it under a second
    // name.
    if (attribute.name != "status") {
      need[extra_name(attribute.name)] = attribute.value;
    }
  }
  const ExportedStanding standing = exported_standing(input, traced);
  need["quillmark_state"] = requirement_state_name(standing.own);
  need["quillmark_deep_state"] = requirement_state_name(standing.deep);
  for (const Stage stage : input.manifest.stages.all()) {
    // A stage without evidence is written as 0, so each need carries a count for each stage of the
    // manifest.
    need[evidence_field(input.manifest.stages, stage)] = traced.stage(stage).evidence.size();
  }
  return need;
}

}  // namespace

void write_needs_json(std::ostream& out, const ExportInput& input) {
  // The set of ids starts empty and must be complete before the first call of need(), since a
  // requirement may refine one that comes later in the trace.
  NeedContext context{input, {}, groups_by_requirement(input.manifest)};
  for (const RequirementTrace& traced : input.trace.requirements) {
    context.exported.insert(traced.requirement->id);
  }
  Json needs = Json::object();
  // Ids are unique: each need is appended, without ordered_json's search of the keys so far,
  // which would make an export of many thousand requirements take quadratic time.
  auto& members = needs.get_ref<Json::object_t&>();
  members.reserve(input.trace.requirements.size());
  for (const RequirementTrace& traced : input.trace.requirements) {
    // The qualified name reaches the vector beneath the ordered map and skips the map's own check
    // for duplicates. A repeated id would therefore be written as two members with the same key.
    members.Json::object_t::Container::emplace_back(traced.requirement->id, need(context, traced));
  }
  Json version{{"creator", {{"program", "quillmark"}, {"version", tool_version()}}},
               {"needs", std::move(needs)},
               {"needs_amount", input.trace.requirements.size()},
               {"needs_schema", needs_schema(input.manifest)}};
  Json file = Json::object();
  // Without a given time no clock is read and both created fields are left out, so the same input
  // gives the same bytes. The field is set first because the object keeps the order of insertion.
  if (input.written_at) {
    const std::string created = fmt::format("{:%Y-%m-%dT%H:%M:%S}", *input.written_at);
    file["created"] = created;
    version["created"] = created;
  }
  // Must equal the key of the entry in versions below, since that is how a reader finds the
  // current one.
  file["current_version"] = "";
  file["project"] = input.project_name;
  file["versions"] = Json{{"", std::move(version)}};
  out << file.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

}  // namespace tool
