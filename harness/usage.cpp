/*
 * Builds the help text by appending to one string in printing order: usage line, shown options,
 * experimental options, environment variables, fixed notes and the program's own notes. Option
 * rows come from option_table(), so a rule added there appears under the heading its listing
 * selects. Variable names are filled in from constants, not typed into the text.
 */
#include "harness/usage.h"

#include <iterator>

#include <fmt/format.h>

#include "harness/environment.h"
#include "harness/options.h"
#include "harness/shuffle.h"
#include "harness/time_thresholds.h"

namespace harness {

namespace {

// Descriptions start in this column; an option spelled wider gets a line of its own.
constexpr std::size_t kDescriptionColumn = 24;

// A format string: {threads} and {nocapture} are filled by name in usage_text, so a literal brace
// added here must be doubled. The newline right after the opening parenthesis gives the blank line
// before the notes.
constexpr std::string_view kNotes = R"(
The FILTER texts are matched against the name of every test: a test runs when
its name contains at least one of them, or equals one of them with --exact.
Without filters every test runs. Matching is case-sensitive.

By default the tests run in parallel, as many at the same time as the machine
has logical processors. --test-threads or {threads} sets another
number; with 1 the tests run one after another.

The tests start in ascending order of their names.

What a test prints to std::cout and std::cerr is captured and shown only in the
report, together with the failure of a failed test; --show-output shows it for
passing tests as well. --no-capture, or {nocapture} set to any value
but 0, turns capture off.
)";

void append_option(std::string& text, const OptionRule& rule) {
  // Eight spaces stand in for `    -x, `, so long names line up whether or not an option has a
  // short one.
  std::string left = rule.short_name == '\0' ? "        " : fmt::format("    -{}", rule.short_name);
  if (!rule.long_name.empty()) {
    left += rule.short_name == '\0' ? "" : ", ";
    left += fmt::format("--{}", rule.long_name);
  }
  if (rule.takes_value()) {
    left += fmt::format(" {}", rule.value_name);
  }
  const std::string indent(kDescriptionColumn, ' ');
  text += left;
  // At least two spaces must separate the option from its description. A left part of 22
  // characters just fits and gets two; one of 23 moves the description to the next line.
  if (left.size() + 2 > kDescriptionColumn) {
    text += "\n" + indent;
  } else {
    text += std::string(kDescriptionColumn - left.size(), ' ');
  }
  std::string_view rest = rule.description;
  // The first line follows the padding already written, so only later lines are indented. The
  // newline that ends the row is written in this loop, so a rule needs a non-empty description.
  for (bool first = true; !rest.empty(); first = false) {
    const std::size_t end = rest.find('\n');
    text += fmt::format("{}{}\n", first ? "" : indent, rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
}

void append_options(std::string& text, Listing listing) {
  // Rows keep the order of the table. A rule whose listing is neither of the two that usage_text
  // asks for is left out.
  for (const OptionRule& rule : option_table()) {
    if (rule.listing == listing) {
      append_option(text, rule);
    }
  }
}

// Read only in the experimental mode.
void append_experimental_variables(std::string& text) {
  // Each empty argument pads a continuation line to the description column. The longest name,
  // ISSUES_TEST_TIME_INTEGRATION, fills all 28 characters; a longer one would push its description
  // out of line.
  fmt::format_to(std::back_inserter(text),
                 "\nEnvironment of the experimental mode:\n"
                 "    {:<28} WARN,CRITICAL milliseconds of a test's time\n"
                 "    {:<28} (default 500,1000) for --report-time colours\n"
                 "    {:<28} and --ensure-time\n"
                 "    {:<28} The same for unit tests (default 50,100);\n"
                 "    {:<28} there are none here\n"
                 "    {:<28} Any value but 0 shuffles, as --shuffle does\n"
                 "    {:<28} Shuffles with this seed, as --shuffle-seed\n"
                 "    {:<28} does; the options take precedence\n",
                 kTimeIntegrationVariable, "", "", kTimeUnitVariable, "", kShuffleVariable,
                 kShuffleSeedVariable, "");
}

}  // namespace

std::string usage_text(std::string_view program, std::string_view notes) {
  std::string text = fmt::format("Usage: {} [OPTIONS] [FILTERS...]\n\nOptions:\n", program);
  append_options(text, Listing::kShown);
  text +=
      "\nExperimental options (refused unless the experimental mode is on with\n"
      "`-Z unstable-options`):\n";
  append_options(text, Listing::kExperimental);
  fmt::format_to(std::back_inserter(text),
                 "\nEnvironment:\n"
                 "    {:<22} Number of tests run at the same time, a positive\n"
                 "    {:<22} integer; --test-threads takes precedence\n"
                 "    {:<22} Any value but 0 turns output capture off, as\n"
                 "    {:<22} --no-capture does\n",
                 kThreadsVariable, "", kNoCaptureVariable, "");
  append_experimental_variables(text);
  // fmt::runtime leaves the check of the placeholders to run time: a name in kNotes without a
  // matching argument throws when the help is built.
  fmt::format_to(std::back_inserter(text), fmt::runtime(kNotes),
                 fmt::arg("threads", kThreadsVariable), fmt::arg("nocapture", kNoCaptureVariable));
  // The notes are passed as an argument, not as a format string, so braces in them are printed as
  // they are.
  if (!notes.empty()) {
    text += fmt::format("\n{}\n", notes);
    // The line above has already added a newline, so notes that bring their own would end in two;
    // one is removed.
    if (notes.ends_with('\n')) {
      text.pop_back();
    }
  }
  return text;
}

}  // namespace harness
