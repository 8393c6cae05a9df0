#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "tool/manifest/errors.h"

namespace tool {

// Where a usage error sends the user.
inline constexpr std::string_view kUsageHint = "run \"quillmark --help\" for usage";

// The commands as the errors name them: each word, and the list shown to the user
// ("check, trace ID, ..."), both made from the one table of commands.
struct CommandWords {
  std::vector<std::string> names;
  std::string list;
};

// A failed parse of the arguments worded for the user: a missing or unknown command (with
// the nearest one), an unknown option with the nearest option of any command, else
// CLI11's own words made ours.
InvalidArgument usage_error(const CLI::App& app, const CLI::ParseError& error, int argc,
                            const char* const* argv, const CommandWords& commands);

}  // namespace tool
