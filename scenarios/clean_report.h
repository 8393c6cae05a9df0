#pragma once

#include <filesystem>
#include <initializer_list>
#include <string_view>

#include "harness/source_location.h"
#include "support/json.h"

namespace scenarios {

// The common course of a case that expects a clean run: runs the tool with
// `arguments` in `workspace`, requires exit code 0 (the failure shows both output
// streams) and returns the parsed JSON report. Failures point at the case's call,
// `where`.
support::Json run_for_clean_report(
    const std::filesystem::path& workspace, std::initializer_list<std::string_view> arguments,
    harness::SourceLocation where = harness::SourceLocation::current());

}  // namespace scenarios
