#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <ostream>
#include <string>

#include <fmt/format.h>

#include "tool/cli/atomic_file.h"
#include "tool/cli/checked_output.h"
#include "tool/cli/cli.h"
#include "tool/cli/diff_run.h"
#include "tool/cli/exit.h"
#include "tool/cli/init.h"
#include "tool/cli/project_root.h"
#include "tool/cli/review.h"
#include "tool/cli/run.h"
#include "tool/cli/source_date.h"
#include "tool/lsp/server.h"
#include "tool/manifest/errors.h"
#include "tool/report/report.h"
#include "tool/report/terminal_text.h"

namespace {

// The report's form gets its error document (JSON, SARIF), for scripts and code review;
// people read the message on standard error either way, with the controls that a value it
// quotes from the checkout may hold written as escapes.
tool::Exit fail(std::ostream& out, tool::ReportFormat format, tool::Exit exit,
                std::string_view kind, std::string_view label, std::string_view message,
                const tool::SourcePosition* where) {
  tool::write_error_report(out, format, kind, message, where);
  if (where != nullptr) {
    fmt::print(stderr, "error: {}: {}: {}\n", label,
               tool::terminal_text(tool::format_position(*where)), tool::terminal_text(message));
  } else {
    fmt::print(stderr, "error: {}: {}\n", label, tool::terminal_text(message));
  }
  return exit;
}

// Runs `body`, turning what it throws into the status and message users see.
template <class Body>
tool::Exit guarded(std::ostream& out, tool::ReportFormat format, Body body) {
  try {
    return body();
  } catch (const tool::ManifestError& error) {
    return fail(out, format, tool::Exit::manifest_error, "manifest_error", "manifest_error",
                error.message(), &error.where());
  } catch (const tool::InvalidArgument& error) {
    return fail(out, format, tool::Exit::invalid_argument, "invalid_argument", "invalid argument",
                error.what(), nullptr);
  } catch (const tool::CannotWrite& error) {
    return fail(out, format, tool::Exit::failed, "cannot_write", "cannot write", error.what(),
                nullptr);
  } catch (const std::exception& error) {
    return fail(out, format, tool::Exit::failed, "internal_error", "internal error", error.what(),
                nullptr);
  }
}

// Flushes and closes `output`. A report that did not arrive makes a run that passed fail;
// a run that failed already keeps its own status.
tool::Exit delivered(tool::CheckedOutput& output, tool::Exit exit) {
  if (const auto write_error = output.finish()) {
    fmt::print(stderr, "error: cannot write the report: {}\n", *write_error);
    if (exit == tool::Exit::ok || exit == tool::Exit::findings) {
      return tool::Exit::failed;
    }
  }
  return exit;
}

// NO_COLOR (any non-empty value) turns colour off unless --color always asks for it.
bool wants_color(const tool::Options& options) {
  if (options.color_choice != tool::ColorChoice::kAuto) {
    return options.color_choice == tool::ColorChoice::kAlways;
  }
  const char* no_color = std::getenv("NO_COLOR");
  return options.output.empty() && (no_color == nullptr || *no_color == '\0') &&
         ::isatty(STDOUT_FILENO) == 1;
}

// Asks on the terminal: "y" or "yes" writes, anything else does not.
tool::ReviewConsole terminal_console() {
  tool::ReviewConsole console;
  console.interactive = ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1;
  console.confirm = [](std::ostream& out) {
    out << "write these stamps? [y/N] " << std::flush;
    std::string answer;
    std::getline(std::cin, answer);
    return answer == "y" || answer == "Y" || answer == "yes";
  };
  return console;
}

tool::Exit run_command(tool::Options options, std::ostream& out) {
  const auto start = tool::starting_directory(options.directory);
  const auto safe = tool::parse_safe_directories(
      std::getenv(std::string(tool::kSafeDirectoriesVariable).c_str()));
  const auto find_project = [&safe](const std::filesystem::path& directory) {
    return tool::find_project_root(directory, safe);
  };
  if (options.command == tool::Command::kInit) {
    return tool::init_project(start, out);
  }
  if (options.command == tool::Command::kLsp) {
    // The protocol owns standard output; the project comes from the client's folder.
    return tool::lsp::serve_language_server(start, find_project) == 0
               ? tool::Exit::ok
               : tool::Exit::lsp_unclean_exit;
  }
  options.color = wants_color(options);
  // Only the page and the exports carry a time; a malformed value is no concern of the other
  // forms.
  if (options.format == tool::ReportFormat::kHtml || options.command == tool::Command::kExport) {
    options.written_at =
        tool::source_date_epoch(std::getenv(std::string(tool::kSourceDateEpochVariable).c_str()));
  }
  if (options.command == tool::Command::kMerge) {
    return tool::merge(options, out);
  }
  if (options.command == tool::Command::kReview) {
    return tool::review_project(options, find_project(start), out, terminal_console());
  }
  if (options.command == tool::Command::kDiff) {
    return tool::run_diff(options, find_project(start), out);
  }
  return tool::run(options, find_project(start), out, std::cerr);
}

// The run with its report written to --output, whole or not at all. The file is kept when
// the run reported, or when its form has a document for the error that stopped it.
tool::Exit run_to_file(const tool::Options& options) {
  tool::AtomicFile file(options.output, tool::checkout_directory(options.directory));
  tool::CheckedOutput output(file.descriptor());
  std::ostream out(&output);
  const tool::Exit ran = guarded(out, options.format, [&] { return run_command(options, out); });
  const tool::Exit exit = delivered(output, ran);
  const bool reported = exit == tool::Exit::ok || exit == tool::Exit::findings ||
                        (exit == ran && (options.format == tool::ReportFormat::kJson ||
                                         options.format == tool::ReportFormat::kSarif));
  if (!reported) {
    return exit;
  }
  if (const auto error = file.commit()) {
    fmt::print(stderr, "error: cannot write the report: {}\n", *error);
    return tool::Exit::failed;
  }
  return exit;
}

}  // namespace

int main(int argc, char** argv) {
  tool::hold_standard_descriptors();
  // A reader that went away (`quillmark check | head`) is a failed write to report, not a
  // silent death by SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  tool::CheckedOutput standard_output(STDOUT_FILENO);
  std::ostream out(&standard_output);
  const tool::Exit exit = guarded(out, tool::requested_format(argc, argv), [&] {
    const auto command_line = tool::parse_command_line(argc, argv);
    if (const auto* help = std::get_if<tool::HelpText>(&command_line)) {
      out << help->text;
      return tool::Exit::ok;
    }
    const auto& options = std::get<tool::Options>(command_line);
    return options.output.empty() ? run_command(options, out) : run_to_file(options);
  });
  return static_cast<int>(delivered(standard_output, exit));
}
