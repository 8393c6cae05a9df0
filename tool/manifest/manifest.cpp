#include "tool/manifest/manifest.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <map>
#include <unordered_set>

#include <fmt/format.h>
#include <toml++/toml.h>

#include "tool/manifest/requirement_id.h"
#include "tool/scan/read_file.h"

namespace tool {

namespace {

std::string_view toml_type_name(toml::node_type type) {
  switch (type) {
    case toml::node_type::table:
      return "a table";
    case toml::node_type::array:
      return "an array";
    case toml::node_type::string:
      return "a string";
    case toml::node_type::integer:
      return "an integer";
    case toml::node_type::floating_point:
      return "a floating-point number";
    case toml::node_type::boolean:
      return "a boolean";
    case toml::node_type::date:
      return "a date";
    case toml::node_type::time:
      return "a time";
    case toml::node_type::date_time:
      return "a date-time";
    case toml::node_type::none:
      break;
  }
  return "nothing";
}

std::string joined(const std::vector<std::string>& names) {
  return names.empty() ? std::string("none") : fmt::format("{}", fmt::join(names, ", "));
}

// Reads one manifest. Each check throws ManifestError at the node that breaks it, so the
// user is sent to the line to fix.
class ManifestReader {
 public:
  explicit ManifestReader(std::string_view file_name) : file_name_(file_name) {}

  Manifest read(std::string_view text) {
    toml::table root;
    try {
      root = toml::parse(text, file_name_);
    } catch (const toml::parse_error& error) {
      fail(error.source(), fmt::format("invalid TOML: {}", error.description()));
    }
    check_keys(root, {"scan", "types", "requirements", "groups"}, "the manifest");
    Manifest manifest;
    // Requirements are read before groups and after types whatever the file's order:
    // a group can only be checked against declared ids, a requirement against types.
    if (const toml::node* scan = root.get("scan")) {
      read_scan(table_at(*scan, "\"scan\""), manifest);
    }
    if (const toml::node* types = root.get("types")) {
      read_types(table_at(*types, "\"types\""), manifest);
    }
    if (const toml::node* requirements = root.get("requirements")) {
      read_requirements(array_at(*requirements, "\"requirements\""), manifest);
    }
    if (const toml::node* groups = root.get("groups")) {
      read_groups(array_at(*groups, "\"groups\""), manifest);
    }
    return manifest;
  }

 private:
  SourcePosition position(const toml::source_region& where) const {
    return {file_name_, where.begin.line, where.begin.column};
  }

  [[noreturn]] void fail(const toml::source_region& where, const std::string& message) const {
    throw ManifestError(position(where), message);
  }

  [[noreturn]] void fail_type(const toml::node& node, std::string_view what,
                              std::string_view expected) const {
    fail(node.source(),
         fmt::format("{} must be {}, not {}", what, expected, toml_type_name(node.type())));
  }

  const toml::table& table_at(const toml::node& node, std::string_view what) const {
    if (const toml::table* table = node.as_table()) {
      return *table;
    }
    fail_type(node, what, "a table");
  }

  const toml::array& array_at(const toml::node& node, std::string_view what) const {
    if (const toml::array* array = node.as_array()) {
      return *array;
    }
    fail_type(node, what, "an array");
  }

  const std::string& string_at(const toml::node& node, std::string_view what) const {
    if (const auto* value = node.as_string()) {
      return value->get();
    }
    fail_type(node, what, "a string");
  }

  std::vector<std::string> strings_at(const toml::node& node, std::string_view what) const {
    std::vector<std::string> strings;
    for (const toml::node& element : array_at(node, what)) {
      strings.push_back(string_at(element, fmt::format("each entry of {}", what)));
    }
    return strings;
  }

  // Unknown keys are errors: a misspelt "required_stage" must not silently mean "none".
  void check_keys(const toml::table& table, std::initializer_list<std::string_view> known,
                  std::string_view where) const {
    for (const auto& [key, value] : table) {
      if (std::find(known.begin(), known.end(), key.str()) == known.end()) {
        fail(key.source(), fmt::format("unknown key \"{}\" in {} (known keys: {})", key.str(),
                                       where, fmt::join(known, ", ")));
      }
    }
  }

  void read_scan(const toml::table& scan, Manifest& manifest) const {
    check_keys(scan, {"roots", "exclude", "extensions"}, "[scan]");
    if (const toml::node* roots = scan.get("roots")) {
      const auto& array = array_at(*roots, "\"roots\" in [scan]");
      for (const toml::node& element : array) {
        const auto& path = string_at(element, "each entry of \"roots\" in [scan]");
        if (path.empty()) {
          fail(element.source(), "empty scan root (write \".\" for the project root)");
        }
        manifest.roots.push_back({path, position(element.source())});
      }
    }
    if (const toml::node* exclude = scan.get("exclude")) {
      manifest.exclude = strings_at(*exclude, "\"exclude\" in [scan]");
    }
    if (const toml::node* extensions = scan.get("extensions")) {
      read_extensions(table_at(*extensions, "\"extensions\" in [scan]"), manifest);
    }
  }

  void read_extensions(const toml::table& extensions, Manifest& manifest) const {
    for (const auto& [key, value] : extensions) {
      const std::string_view extension = key.str();
      if (extension.size() < 2 || extension.front() != '.') {
        fail(key.source(),
             fmt::format("extension \"{}\" in [scan.extensions] must start with a dot, as in "
                         "\".{}\"",
                         extension, extension));
      }
      const auto& name = string_at(value, fmt::format("the family of \"{}\"", extension));
      const auto family = parse_family(name);
      if (!family) {
        fail(value.source(), fmt::format("unknown family \"{}\" for extension \"{}\" (known "
                                         "families: {})",
                                         name, extension, family_names()));
      }
      manifest.extensions.set(extension, *family);
    }
  }

  void read_types(const toml::table& types, Manifest& manifest) const {
    std::vector<RequirementType> declared;
    for (const auto& [key, value] : types) {
      const std::string what = fmt::format("type \"{}\" in [types]", key.str());
      const auto& table = table_at(value, what);
      check_keys(table, {"description"}, what);
      std::string description;
      if (const toml::node* text = table.get("description")) {
        description = string_at(*text, fmt::format("the description of {}", what));
      }
      declared.push_back({std::string(key.str()), std::move(description)});
    }
    manifest.types = std::move(declared);
  }

  void read_requirements(const toml::array& entries, Manifest& manifest) const {
    for (const toml::node& entry : entries) {
      const auto& table = table_at(entry, "each entry of \"requirements\"");
      check_keys(table, {"id", "title", "type", "required_stages"}, "a [[requirements]] entry");
      Requirement requirement = read_requirement(table, manifest);
      const auto [first, inserted] =
          manifest.requirement_positions.emplace(requirement.id, manifest.requirements.size());
      if (!inserted) {
        fail(table.get("id")->source(),
             fmt::format("duplicate requirement id \"{}\" (first declared on line {})",
                         requirement.id, manifest.requirements[first->second].line));
      }
      manifest.requirements.push_back(std::move(requirement));
    }
  }

  Requirement read_requirement(const toml::table& table, const Manifest& manifest) const {
    const toml::node* id = table.get("id");
    if (id == nullptr) {
      fail(table.source(), "a [[requirements]] entry has no \"id\"");
    }
    Requirement requirement;
    requirement.id = string_at(*id, "\"id\"");
    requirement.line = id->source().begin.line;
    if (!is_requirement_id(requirement.id)) {
      fail(id->source(),
           fmt::format("requirement id \"{}\" {}", requirement.id, kRequirementIdRule));
    }
    if (const toml::node* title = table.get("title")) {
      requirement.title = string_at(*title, "\"title\"");
    }
    if (const toml::node* type = table.get("type")) {
      requirement.type = string_at(*type, "\"type\"");
      check_type_declared(*type, requirement, manifest);
    }
    const toml::node* stages = table.get("required_stages");
    if (stages == nullptr) {
      fail(id->source(), fmt::format("requirement \"{}\" has no \"required_stages\" (write "
                                     "required_stages = [] when it needs none)",
                                     requirement.id));
    }
    requirement.required_stages = read_stages(*stages, requirement.id);
    return requirement;
  }

  void check_type_declared(const toml::node& type, const Requirement& requirement,
                           const Manifest& manifest) const {
    if (!manifest.types) {
      return;
    }
    const auto& declared = *manifest.types;
    const auto same_name = [&](const RequirementType& t) { return t.name == requirement.type; };
    if (std::none_of(declared.begin(), declared.end(), same_name)) {
      std::vector<std::string> names;
      std::transform(declared.begin(), declared.end(), std::back_inserter(names),
                     [](const RequirementType& t) { return t.name; });
      fail(type.source(), fmt::format("requirement \"{}\" has undeclared type \"{}\" (declared "
                                      "types: {})",
                                      requirement.id, *requirement.type, joined(names)));
    }
  }

  std::vector<Stage> read_stages(const toml::node& node, std::string_view id) const {
    std::array<bool, kStageCount> wanted{};
    for (const toml::node& element : array_at(node, "\"required_stages\"")) {
      const auto& name = string_at(element, "each entry of \"required_stages\"");
      const auto stage = parse_stage(name);
      if (!stage) {
        fail(element.source(), fmt::format("unknown stage \"{}\" in required_stages of \"{}\" "
                                           "(known stages: {})",
                                           name, id, stage_names()));
      }
      wanted[stage_index(*stage)] = true;
    }
    std::vector<Stage> stages;
    for (Stage stage : kStages) {
      if (wanted[stage_index(stage)]) {
        stages.push_back(stage);
      }
    }
    return stages;
  }

  void read_groups(const toml::array& entries, Manifest& manifest) const {
    std::map<std::string, std::size_t, std::less<>> first_lines;
    for (const toml::node& entry : entries) {
      const auto& table = table_at(entry, "each entry of \"groups\"");
      check_keys(table, {"name", "requirements"}, "a [[groups]] entry");
      const toml::node* name = table.get("name");
      if (name == nullptr) {
        fail(table.source(), "a [[groups]] entry has no \"name\"");
      }
      Group group;
      group.name = string_at(*name, "\"name\"");
      if (group.name.empty()) {
        fail(name->source(), "a group name must not be empty");
      }
      const auto [first, inserted] = first_lines.emplace(group.name, name->source().begin.line);
      if (!inserted) {
        fail(name->source(), fmt::format("duplicate group \"{}\" (first declared on line {})",
                                         group.name, first->second));
      }
      const toml::node* members = table.get("requirements");
      if (members == nullptr) {
        fail(name->source(), fmt::format("group \"{}\" has no \"requirements\"", group.name));
      }
      read_members(array_at(*members, "\"requirements\" of a group"), manifest, group);
      manifest.groups.push_back(std::move(group));
    }
  }

  void read_members(const toml::array& members, const Manifest& manifest, Group& group) const {
    std::unordered_set<std::string_view> listed;
    for (const toml::node& element : members) {
      const auto& id = string_at(element, "each entry of \"requirements\" of a group");
      if (manifest.find_requirement(id) == nullptr) {
        fail(element.source(),
             fmt::format("group \"{}\" lists undeclared requirement \"{}\"", group.name, id));
      }
      // The views point into the TOML tree, which outlives this call.
      if (listed.insert(id).second) {
        group.requirements.push_back(id);
      }
    }
  }

  std::string file_name_;
};

}  // namespace

const Requirement* Manifest::find_requirement(std::string_view id) const {
  const auto found = requirement_positions.find(id);
  return found == requirement_positions.end() ? nullptr : &requirements[found->second];
}

const Group* Manifest::find_group(std::string_view name) const {
  const auto found =
      std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.name == name; });
  return found == groups.end() ? nullptr : &*found;
}

Manifest parse_manifest(std::string_view text, std::string_view file_name) {
  return ManifestReader(file_name).read(text);
}

Manifest read_manifest(const std::filesystem::path& project_root) {
  const auto path = project_root / kManifestName;
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    throw ManifestError({std::string(kManifestName)},
                        "no manifest in this directory; run quillmark in the project root, "
                        "next to its quillmark.toml");
  }
  std::string text;
  if (const auto reason = read_whole_file(path.string(), text)) {
    throw ManifestError({std::string(kManifestName)}, fmt::format("cannot read: {}", *reason));
  }
  return parse_manifest(text);
}

}  // namespace tool
