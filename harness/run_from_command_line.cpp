#include "harness/run_from_command_line.h"

#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "harness/capture.h"
#include "harness/console.h"
#include "harness/console_report.h"
#include "harness/environment.h"
#include "harness/fatal_error.h"
#include "harness/json_report.h"
#include "harness/junit_report.h"
#include "harness/options.h"
#include "harness/run_cases.h"
#include "harness/select.h"
#include "harness/shuffle.h"
#include "harness/usage.h"

namespace harness {

namespace {

constexpr int kFailedStatus = 101;

bool use_color(ColorChoice choice, std::size_t threads) {
  switch (choice) {
    case ColorChoice::kAlways:
      return true;
    case ColorChoice::kNever:
      return false;
    case ColorChoice::kAuto:
      break;
  }
  // Lines of parallel cases come in any order; colour helps only a serial run.
  return threads == 1 && stdout_is_terminal();
}

void report_ignored(std::span<const Case> cases, RunReport& report) {
  for (const Case& entry : cases) {
    report.case_started(entry);
    report.case_finished({.name = entry.name, .outcome = Outcome::kIgnored});
  }
}

std::unique_ptr<RunReport> make_report(const Options& options, std::size_t threads, Writer& out) {
  const ExperimentalOptions& experimental = options.experimental_options;
  switch (options.format) {
    case ReportFormat::kJson:
      return std::make_unique<JsonReport>(out, JsonStyle{.report_time = experimental.report_time,
                                                         .show_output = options.show_output});
    case ReportFormat::kJunit:
      return std::make_unique<JunitReport>(out);
    case ReportFormat::kPretty:
    case ReportFormat::kTerse:
      break;
  }
  return std::make_unique<ConsoleReport>(out,
                                         ConsoleStyle{.format = options.format,
                                                      .color = use_color(options.color, threads),
                                                      .serial = threads == 1,
                                                      .show_output = options.show_output,
                                                      .report_time = experimental.report_time,
                                                      .thresholds = experimental.thresholds});
}

// The console counts only what filters and skip texts removed; the JSON events, as
// the tools that read them expect, also count what --ignored removed.
std::size_t filtered_out_count(const Selection& selection, const Options& options,
                               std::size_t registry_size) {
  if (options.format == ReportFormat::kJson && options.selection.only_ignored) {
    return registry_size - selection.cases.size();
  }
  return selection.filtered_out;
}

// Runs the selected cases and writes the report; true when no case failed.
bool run_selection(const Selection& selection, std::size_t registry_size, const Options& options,
                   const ProgramSettings& settings, Writer& out) {
  // The thread-count variable matters only to a run, and only without --test-threads.
  const std::size_t threads = thread_count(
      options.test_threads, options.test_threads ? nullptr : environment_value(kThreadsVariable),
      std::thread::hardware_concurrency());
  if (settings.check_settings) {
    settings.check_settings();
  }
  const bool capture =
      !options.no_capture && capture_allowed_by(environment_value(kNoCaptureVariable));
  const ExperimentalOptions& experimental = options.experimental_options;
  const std::unique_ptr<RunReport> report = make_report(options, threads, out);
  const auto started = std::chrono::steady_clock::now();
  // Written before any case starts, so an unwritable report stops the run first.
  report->run_started(selection.cases.size(), experimental.shuffle_seed);
  if (options.run_cases) {
    const OutputRedirect redirect;
    RunPlan plan{.threads = threads,
                 .capture = capture,
                 .slow_after = settings.slow_after,
                 .fail_fast = experimental.fail_fast};
    if (experimental.ensure_time) {
      plan.time_limit = experimental.thresholds.critical;
    }
    run_cases(selection.cases, plan, *report);
  } else {
    report_ignored(selection.cases, *report);
  }
  return report->run_finished(filtered_out_count(selection, options, registry_size),
                              std::chrono::steady_clock::now() - started);
}

// Answers the command line: help, a listing or a run; returns the exit status.
int answer_command_line(std::span<const Case> registry, std::string_view program,
                        std::span<const std::string> args, const ProgramSettings& settings) {
  DescriptorWriter out(kStdout);
  try {
    const Options options = read_options(args);
    if (options.help) {
      out.write(usage_text(program, settings.help_notes));
      return 0;
    }
    if (options.logfile) {
      write_stderr("warning: `--logfile` is deprecated\n");
    }
    Selection selection = select_cases(registry, options.selection);
    if (options.list) {
      if (options.format == ReportFormat::kJson) {
        write_json_listing(out, selection.cases);
      } else {
        // JUnit has no listing of its own: it lists as pretty does.
        write_listing(
            out, selection.cases,
            options.format == ReportFormat::kJunit ? ReportFormat::kPretty : options.format);
      }
      return 0;
    }
    if (const auto seed = options.experimental_options.shuffle_seed) {
      shuffle_cases(selection.cases, *seed);
    }
    return run_selection(selection, registry.size(), options, settings, out) ? 0 : kFailedStatus;
  } catch (const FatalError& error) {
    write_stderr(fmt::format("error: {}\n", error.message));
  } catch (const std::exception& error) {
    // The runner's own trouble, such as a worker thread that could not start.
    write_stderr(fmt::format("error: {}\n", error.what()));
  }
  return kFailedStatus;
}

}  // namespace

void run_from_command_line(std::span<const Case> registry, int argc, const char* const* argv,
                           const ProgramSettings& settings) {
  const bool named = argc > 0 && argv != nullptr && argv[0] != nullptr && argv[0][0] != '\0';
  const std::string_view program = named ? std::string_view(argv[0]) : "...";
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    args.emplace_back(argv[i]);
  }
  const int status = answer_command_line(registry, program, args, settings);
  if (status != 0) {
    // Every case has ended by now, so the process can end here safely.
    std::exit(status);
  }
}

void run_from_command_line(std::span<const Case> registry, int argc, const char* const* argv) {
  run_from_command_line(registry, argc, argv, ProgramSettings{});
}

}  // namespace harness
