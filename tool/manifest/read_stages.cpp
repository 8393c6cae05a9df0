/*
 * Adds the project's own stages from [stages] to the manifest's stage table, which already counts
 * the built-in ones. It has to run before requirements and sources are read, because they look
 * their stage names up in that table. Each stage is declared only after its name, the room left
 * and its keys have been checked.
 */
#include <algorithm>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "tool/manifest/manifest_tables.h"

namespace tool {

void read_stages(const ManifestNodes& nodes, const toml::table& stages, Manifest& manifest) {
  manifest.uses_model = true;
  // A fresh table knows only the built-in stages, so a match means a clash with one of them.
  const StageTable built_ins;
  // Iterating the toml::table itself would give the stages sorted by name instead of as written.
  for (const auto& [key_node, value_node] : ManifestNodes::in_written_order(stages)) {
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
    // size() includes the built-in stages, but the message counts only the project's own. If the
    // limit were 10 with 4 built in, the seventh project stage would fail with "more than 6".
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
      judged = nodes.bool_at(*flag, fmt::format("\"judged_by_results\" of {}", what));
    }
    manifest.stages.declare(name, std::move(description), judged);
  }
}

}  // namespace tool
