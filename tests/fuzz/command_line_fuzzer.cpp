// Any argument list for the harness: the input split at NUL bytes, which no real argument
// holds. Every list ends in exactly one of three ways:
// - help: some argument asks for it, and the usage text starts with the
//   usage line;
// - a run plan: a thread count of at least 1, filters and skip texts taken whole from the
//   arguments, and a selection that keeps every case once, sorted, matching the rules;
// - one FatalError, which run_from_command_line prints as the one line
//   "error: {message}": a known message, without a line break unless an argument
//   brought one.
// Anything else thrown ends the run as a crash.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "harness/fatal_error.h"
#include "harness/options.h"
#include "harness/select.h"
#include "harness/usage.h"
#include "tests/fuzz/violated.h"

namespace {

void nothing() {}

constexpr harness::Case kRegistry[] = {
    {"unknown_group_or_id_is_operational_error", nothing},
    {"excluded_paths_are_not_scanned", nothing},
    {"tla_tags_are_scanned", nothing},
    {"python_docstring_tags_are_scanned", nothing},
    {"tla", nothing},
};

// The first words of every message that read_options gives.
constexpr std::string_view kMessageStarts[] = {
    "Unrecognized option: '",
    "Argument to option '",
    "Option '",
    "argument for --test-threads must be a number > 0 (error: ",
    "argument for --test-threads must not be 0",
    "argument for --color must be auto, always, or never (was ",
    "argument for --format must be pretty, terse, json or junit (was ",
    "the format `",
    "the option `--",
    "Unrecognized option to `Z`",
    "argument for --shuffle-seed must be a number (error: ",
    "the options --include-ignored and --ignored are mutually exclusive",
};

std::vector<std::string> split_arguments(std::string_view input) {
  std::vector<std::string> args;
  if (input.empty()) {
    return args;
  }
  std::size_t start = 0;
  while (true) {
    const std::size_t nul = input.find('\0', start);
    args.emplace_back(input.substr(start, nul - start));
    if (nul == std::string_view::npos) {
      return args;
    }
    start = nul + 1;
  }
}

bool is_argument(const std::vector<std::string>& args, std::string_view text) {
  return std::ranges::find(args, text) != args.end();
}

// Only a necessary condition: an option's value or a word after "--" may look the same.
bool asks_for_help(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    const bool short_cluster = arg.size() > 1 && arg[0] == '-' && arg[1] != '-';
    if (arg == "--help" || (short_cluster && arg.find('h') != std::string::npos)) {
      return true;
    }
  }
  return false;
}

void check_error(const std::vector<std::string>& args, const std::string& message) {
  const bool known = std::ranges::any_of(
      kMessageStarts, [&](std::string_view start) { return message.starts_with(start); });
  if (!known) {
    fuzz::violated(fmt::format("unknown error message: {}", message));
  }
  const bool argument_breaks_line = std::ranges::any_of(
      args, [](const std::string& arg) { return arg.find('\n') != std::string::npos; });
  const std::string line = fmt::format("error: {}\n", message);
  fuzz::require(argument_breaks_line || std::ranges::count(line, '\n') == 1,
                "the error is one line");
}

void check_help(const std::vector<std::string>& args) {
  fuzz::require(asks_for_help(args), "help only when an argument asks for it");
  const std::string usage = harness::usage_text("prog", "");
  fuzz::require(usage.starts_with("Usage: prog [OPTIONS] [FILTERS...]\n"),
                "the usage text starts with the usage line");
}

bool matches(std::string_view name, const std::string& text, bool exact) {
  return exact ? name == text : name.find(text) != std::string_view::npos;
}

void check_plan(const std::vector<std::string>& args, const harness::Options& options) {
  fuzz::require(!options.test_threads || *options.test_threads >= 1, "at least one thread");
  const harness::SelectionRules& rules = options.selection;
  for (const std::string& filter : rules.filters) {
    fuzz::require(is_argument(args, filter), "a filter is a whole argument");
  }
  for (const std::string& skip : rules.skip) {
    fuzz::require(is_argument(args, skip) || is_argument(args, "--skip=" + skip),
                  "a skip text is a whole argument or follows --skip=");
  }
  const harness::Selection selection = harness::select_cases(kRegistry, rules);
  const std::size_t total = std::size(kRegistry);
  fuzz::require(selection.cases.size() + selection.filtered_out <= total,
                "no case is counted twice");
  fuzz::require(rules.only_ignored || selection.cases.size() + selection.filtered_out == total,
                "every case is selected or filtered out");
  fuzz::require(std::ranges::is_sorted(selection.cases, {}, &harness::Case::name),
                "the cases start in name order");
  for (const harness::Case& selected : selection.cases) {
    const auto matched = [&](const std::string& text) {
      return matches(selected.name, text, rules.exact);
    };
    fuzz::require(rules.filters.empty() || std::ranges::any_of(rules.filters, matched),
                  "a selected case matches a filter");
    fuzz::require(std::ranges::none_of(rules.skip, matched), "a selected case matches no skip");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> args =
      split_arguments(std::string_view(reinterpret_cast<const char*>(data), size));
  harness::Options options;
  try {
    options = harness::read_options(args);
  } catch (const harness::FatalError& error) {
    check_error(args, error.message);
    return 0;
  }
  if (options.help) {
    check_help(args);
  } else {
    check_plan(args, options);
  }
  return 0;
}
