#include <algorithm>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "tool/manifest/manifest_tables.h"

namespace tool {

namespace {

bool read_flag(const ManifestNodes& nodes, const toml::node& node, std::string_view what) {
  if (const auto* value = node.as_boolean()) {
    return value->get();
  }
  nodes.fail_type(node, what, "a boolean");
}

// The entries of [stages] in the order the file writes them: a table iterates by name.
std::vector<std::pair<const toml::key*, const toml::node*>> in_written_order(
    const toml::table& stages) {
  std::vector<std::pair<const toml::key*, const toml::node*>> entries;
  for (const auto& [key, value] : stages) {
    entries.emplace_back(&key, &value);
  }
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    const toml::source_position& left = a.first->source().begin;
    const toml::source_position& right = b.first->source().begin;
    return left.line != right.line ? left.line < right.line : left.column < right.column;
  });
  return entries;
}

}  // namespace

void read_stages(const ManifestNodes& nodes, const toml::table& stages, Manifest& manifest) {
  manifest.uses_model = true;
  const StageTable built_ins;
  for (const auto& [key_node, value_node] : in_written_order(stages)) {
    const toml::key& key = *key_node;
    const toml::node& value = *value_node;
    const std::string name(key.str());
    if (built_ins.find(name)) {
      nodes.fail(key.source(),
                 fmt::format("stage \"{}\" is built in; [stages] declares only the project's "
                             "own stages besides {} (give it another name, or drop it)",
                             name, built_ins.names()));
    }
    if (!is_stage_name(name)) {
      nodes.fail(key.source(),
                 fmt::format("stage name \"{}\" in [stages] must start with a lowercase letter and "
                             "hold only lowercase letters, digits and '_', at most {} of them",
                             name, kLongestStageName));
    }
    if (manifest.stages.size() == StageTable::kMaxStages) {
      nodes.fail(key.source(), fmt::format("[stages] declares more than {} stages",
                                           StageTable::kMaxStages - StageTable::kBuiltInCount));
    }
    const std::string what = fmt::format("stage \"{}\" in [stages]", name);
    const auto& table = nodes.table_at(value, what);
    nodes.check_keys(table, {"description", "judged_by_results"}, what);
    std::string description;
    if (const toml::node* text = table.get("description")) {
      description = nodes.string_at(*text, fmt::format("the description of {}", what));
    }
    bool judged = false;
    if (const toml::node* flag = table.get("judged_by_results")) {
      judged = read_flag(nodes, *flag, fmt::format("\"judged_by_results\" of {}", what));
    }
    manifest.stages.declare(name, std::move(description), judged);
  }
}

}  // namespace tool
