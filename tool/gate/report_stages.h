#pragma once

#include "tool/base/stage.h"
#include "tool/gate/report_value.h"

namespace tool {

// The stages a JSON report was written with: its top-level "stages" member, which a project
// with [stages] writes, or the four built-ins without one. Throws InvalidArgument naming the
// member when the list does not start with doc, impl, unit and int in order, or when a
// declared stage's name is no stage name, is given twice or is one too many.
StageTable stages_of_report(const ReportValue& report);

}  // namespace tool
