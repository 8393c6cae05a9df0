/*
 * Reads each [[sources]] entry into a SourceDeclaration, starting from that struct's defaults and
 * replacing only what the entry sets. Path and format are mandatory; the path is read first
 * because later errors use it to name the entry. Stage names are resolved against the manifest's
 * stages, so project stages must be declared before this runs. The files that the path stands for
 * are not opened here.
 */
#include <fmt/format.h>

#include "tool/manifest/manifest_tables.h"
#include "tool/manifest/requirement_keys.h"

namespace tool {

namespace {

// Keeps the written order and any repeated names; whether a name makes sense is left to the
// caller.
std::vector<std::string> read_names(const ManifestNodes& nodes, const toml::node& node,
                                    std::string_view key) {
  const std::string what = fmt::format("\"{}\" of a [[sources]] entry", key);
  std::vector<std::string> names;
  for (const toml::node& element : nodes.array_at(node, what)) {
    names.push_back(nodes.string_at(element, fmt::format("each entry of {}", what)));
  }
  return names;
}

// A mapping key that names one attribute, `name` holding its default: an empty name would
// take nothing.
void read_attribute_name(const ManifestNodes& nodes, const toml::table& table, std::string_view key,
                         std::string& name) {
  if (const toml::node* node = table.get(key)) {
    // Copied before name is overwritten, since the error must still quote the default. With id =
    // "" it advises leaving the key out for "ReqIF.ForeignID".
    const std::string fallback = name;
    name = nodes.string_at(*node, fmt::format("\"{}\" of a [[sources]] entry", key));
    if (name.empty()) {
      nodes.fail(node->source(), fmt::format("\"{}\" of a [[sources]] entry names no attribute "
                                             "(leave it out for \"{}\")",
                                             key, fallback));
    }
  }
}

SourceDeclaration read_source(const ManifestNodes& nodes, const toml::table& table,
                              const StageTable& stages) {
  nodes.check_keys(table,
                   {"path", "format", "id", "title", "text", "refines_relations", "object_types",
                    "type", "required_stages", "status", "fields"},
                   "a [[sources]] entry");
  SourceDeclaration source;
  const toml::node* path = table.get("path");
  if (path == nullptr) {
    nodes.fail(table.source(), "a [[sources]] entry has no \"path\"");
  }
  source.path = nodes.string_at(*path, "\"path\" of a [[sources]] entry");
  source.where = nodes.position(path->source());
  if (source.path.empty()) {
    nodes.fail(path->source(), "\"path\" of a [[sources]] entry names no file");
  }
  const toml::node* format = table.get("format");
  if (format == nullptr) {
    nodes.fail(table.source(), fmt::format("[[sources]] entry \"{}\" has no \"format\" "
                                           "(formats: {})",
                                           source.path, names_in(kSourceFormats)));
  }
  const std::string& name = nodes.string_at(*format, "\"format\" of a [[sources]] entry");
  const auto known = value_named(kSourceFormats, name);
  if (!known) {
    nodes.fail(format->source(), fmt::format("unknown source format \"{}\" (formats: {})", name,
                                             names_in(kSourceFormats)));
  }
  source.format = *known;
  read_attribute_name(nodes, table, "id", source.id);
  read_attribute_name(nodes, table, "title", source.title);
  read_attribute_name(nodes, table, "text", source.text);
  // A key left out and an empty list differ here: without the key the optional stays unset, while
  // [] sets it to a list of no names. The same holds for object_types below.
  if (const toml::node* relations = table.get("refines_relations")) {
    source.refines_relations = read_names(nodes, *relations, "refines_relations");
  }
  if (const toml::node* types = table.get("object_types")) {
    source.object_types = read_names(nodes, *types, "object_types");
  }
  if (const toml::node* type = table.get("type")) {
    source.type = nodes.string_at(*type, "\"type\" of a [[sources]] entry");
  }
  // Unlike in a [[requirements]] entry the key may be missing, which leaves the list empty. The
  // path stands in for the requirement id in the error about an unknown stage.
  if (const toml::node* required = table.get("required_stages")) {
    source.required_stages = read_required_stages(nodes, *required, source.path, stages);
  }
  if (const toml::node* status = table.get("status")) {
    source.status = nodes.string_at(*status, "\"status\" of a [[sources]] entry");
  }
  if (const toml::node* fields = table.get("fields")) {
    source.fields = read_names(nodes, *fields, "fields");
    // Goes over the nodes again because read_names returns bare strings, and the error needs the
    // place of the one at fault. read_names has already taken the node as an array of strings, so
    // as_array() is not null here.
    for (const toml::node& field : *fields->as_array()) {
      const std::string field_name = field.value<std::string>().value_or("");
      // The two tests catch different names: "2nd" is malformed, while "title" is well formed but
      // taken. "fingerprint" is refused too, as is_own_key also counts reserved keys. The
      // comparison is case-sensitive, so "Title" passes.
      if (!is_attribute_name(field_name) || is_own_key(field_name)) {
        nodes.fail(
            field.source(),
            fmt::format("\"fields\" of a [[sources]] entry names \"{}\", which cannot be an "
                        "attribute ({})",
                        field_name,
                        is_own_key(field_name) ? "it is a requirement's own key"
                                               : "an attribute name holds letters, digits, '_' "
                                                 "and '-', and starts with a letter"));
      }
    }
  }
  return source;
}

}  // namespace

void read_sources(const ManifestNodes& nodes, const toml::array& entries, Manifest& manifest) {
  // Set before the loop, so even an empty array of sources turns the model on.
  manifest.uses_model = true;
  for (const toml::node& entry : entries) {
    manifest.sources.push_back(
        read_source(nodes, nodes.table_at(entry, "each entry of \"sources\""), manifest.stages));
  }
}

}  // namespace tool
