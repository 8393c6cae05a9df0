#pragma once

#include <ostream>
#include <string_view>

#include "tool/manifest/errors.h"

namespace tool {

// The forms' documents of a run that failed before it could report; write_error_report
// picks one.
void write_json_error(std::ostream& out, std::string_view kind, std::string_view message,
                      const SourcePosition* where);
void write_sarif_error(std::ostream& out, std::string_view kind, std::string_view message,
                       const SourcePosition* where);

}  // namespace tool
