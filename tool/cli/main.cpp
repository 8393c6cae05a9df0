#include <exception>
#include <filesystem>
#include <iostream>

#include <fmt/format.h>

#include "tool/cli/cli.h"
#include "tool/cli/exit.h"
#include "tool/cli/run.h"
#include "tool/manifest/errors.h"
#include "tool/report/report.h"

namespace {

int status(tool::Exit exit) {
  return static_cast<int>(exit);
}

// With --json, scripts get a JSON document on standard output even when the run fails;
// people read the message on standard error either way.
int fail(bool json, tool::Exit exit, std::string_view kind, std::string_view label,
         std::string_view message, const tool::SourcePosition* where) {
  if (json) {
    tool::write_json_error(std::cout, kind, message, where);
    std::cout.flush();
  }
  if (where != nullptr) {
    fmt::print(stderr, "error: {}: {}: {}\n", label, tool::format_position(*where), message);
  } else {
    fmt::print(stderr, "error: {}: {}\n", label, message);
  }
  return status(exit);
}

}  // namespace

int main(int argc, char** argv) {
  const bool json = tool::asks_for_json(argc, argv);
  try {
    const auto command_line = tool::parse_command_line(argc, argv);
    if (const auto* help = std::get_if<tool::HelpText>(&command_line)) {
      fmt::print("{}", help->text);
      return status(tool::Exit::ok);
    }
    const auto& options = std::get<tool::Options>(command_line);
    return status(tool::run(options, std::filesystem::current_path(), std::cout));
  } catch (const tool::ManifestError& error) {
    return fail(json, tool::Exit::manifest_error, "manifest_error", "manifest_error",
                error.message(), &error.where());
  } catch (const tool::InvalidArgument& error) {
    return fail(json, tool::Exit::invalid_argument, "invalid_argument", "invalid argument",
                error.what(), nullptr);
  } catch (const std::exception& error) {
    return fail(json, tool::Exit::internal_error, "internal_error", "internal error", error.what(),
                nullptr);
  }
}
