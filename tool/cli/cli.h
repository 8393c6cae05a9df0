#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "tool/cli/options.h"

namespace tool {

// Text the user asked for (--help, --version): main prints it and exits 0.
struct HelpText {
  std::string text;
};

// A run to make, or a text to print.
using CommandLine = std::variant<Options, HelpText>;

// Parses the arguments (argv[0] is the program). Throws InvalidArgument, worded for the
// user, for a missing or unknown command, an unknown option, a missing value, or an unknown
// --missing stage. Groups, ids and types are checked later, against the manifest.
CommandLine parse_command_line(int argc, const char* const* argv);

// The form the arguments ask for (--json, --format), read before the parse, so that an
// error found before the parse finished is still reported in that form.
ReportFormat requested_format(int argc, const char* const* argv);

// "quillmark 0.1.0".
std::string version_text();

}  // namespace tool
