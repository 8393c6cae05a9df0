#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <ostream>

#include <fmt/format.h>

#include "tool/cli/checked_output.h"
#include "tool/cli/cli.h"
#include "tool/cli/exit.h"
#include "tool/cli/init.h"
#include "tool/cli/project_root.h"
#include "tool/cli/run.h"
#include "tool/manifest/errors.h"
#include "tool/report/report.h"

namespace {

// With --json, scripts get a JSON document on standard output even when the run fails;
// people read the message on standard error either way.
tool::Exit fail(std::ostream& out, bool json, tool::Exit exit, std::string_view kind,
                std::string_view label, std::string_view message,
                const tool::SourcePosition* where) {
  if (json) {
    tool::write_json_error(out, kind, message, where);
  }
  if (where != nullptr) {
    fmt::print(stderr, "error: {}: {}: {}\n", label, tool::format_position(*where), message);
  } else {
    fmt::print(stderr, "error: {}: {}\n", label, message);
  }
  return exit;
}

// NO_COLOR (any non-empty value) turns colour off unless --color always asks for it.
bool wants_color(tool::ColorChoice choice) {
  if (choice != tool::ColorChoice::kAuto) {
    return choice == tool::ColorChoice::kAlways;
  }
  const char* no_color = std::getenv("NO_COLOR");
  return (no_color == nullptr || *no_color == '\0') && ::isatty(STDOUT_FILENO) == 1;
}

tool::Exit run_command(tool::Options options, std::ostream& out) {
  const auto start = tool::starting_directory(options.directory);
  if (options.command == tool::Command::kInit) {
    return tool::init_project(start, out);
  }
  options.color = wants_color(options.color_choice);
  return tool::run(options, tool::find_project_root(start), out);
}

tool::Exit run_command_line(int argc, char** argv, std::ostream& out) {
  const bool json = tool::asks_for_json(argc, argv);
  try {
    const auto command_line = tool::parse_command_line(argc, argv);
    if (const auto* help = std::get_if<tool::HelpText>(&command_line)) {
      out << help->text;
      return tool::Exit::ok;
    }
    return run_command(std::get<tool::Options>(command_line), out);
  } catch (const tool::ManifestError& error) {
    return fail(out, json, tool::Exit::manifest_error, "manifest_error", "manifest_error",
                error.message(), &error.where());
  } catch (const tool::InvalidArgument& error) {
    return fail(out, json, tool::Exit::invalid_argument, "invalid_argument", "invalid argument",
                error.what(), nullptr);
  } catch (const tool::CannotWrite& error) {
    return fail(out, json, tool::Exit::failed, "cannot_write", "cannot write", error.what(),
                nullptr);
  } catch (const std::exception& error) {
    return fail(out, json, tool::Exit::failed, "internal_error", "internal error", error.what(),
                nullptr);
  }
}

}  // namespace

int main(int argc, char** argv) {
  tool::hold_standard_descriptors();
  // A reader that went away (`quillmark check | head`) is a failed write to report, not a
  // silent death by SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  tool::CheckedOutput output(STDOUT_FILENO);
  std::ostream out(&output);
  tool::Exit exit = run_command_line(argc, argv, out);
  if (const auto write_error = output.finish()) {
    fmt::print(stderr, "error: cannot write the report: {}\n", *write_error);
    // A run that failed already keeps its own status; one that passed did not deliver.
    if (exit == tool::Exit::ok || exit == tool::Exit::findings) {
      exit = tool::Exit::failed;
    }
  }
  return static_cast<int>(exit);
}
