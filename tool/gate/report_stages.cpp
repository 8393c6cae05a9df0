/*
 * Rebuilds the stage table of a report by walking its list in order: the leading entries must
 * repeat the built-in names, and each later one is checked, then declared.
 */
#include "tool/gate/report_stages.h"

#include <fmt/format.h>

namespace tool {

StageTable stages_of_report(const ReportValue& report) {
  StageTable stages;
  const auto listed = report.find("stages");
  if (!listed) {
    return stages;
  }
  const std::vector<ReportValue> entries = listed->elements();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ReportValue name_value = entries[i].at("name");
    const std::string& name = name_value.text();
    if (i < StageTable::kBuiltInCount) {
      const std::string_view built_in = stages.name(static_cast<Stage>(i));
      if (name != built_in) {
        name_value.fail(fmt::format("stage {} where the built-in \"{}\" belongs",
                                    name_value.json().dump(), built_in));
      }
      // A built-in's other members are not read; the table already holds it.
      continue;
    }
    // The table grows with each round, so this lookup finds built-ins and earlier declared stages
    // alike.
    if (!is_stage_name(name) || stages.find(name)) {
      name_value.fail(
          fmt::format("stage {} is no stage name or is given twice", name_value.json().dump()));
    }
    if (stages.size() == StageTable::kMaxStages) {
      name_value.fail(fmt::format("more than {} stages", StageTable::kMaxStages));
    }
    stages.declare(name, entries[i].at("description").text(),
                   entries[i].at("judgedByResults").flag());
  }
  // Checked after the loop, so a wrong name in a short list is reported at its own entry first.
  if (entries.size() < StageTable::kBuiltInCount) {
    listed->fail("the list of stages lacks the built-ins doc, impl, unit and int");
  }
  return stages;
}

}  // namespace tool
