/*
 * Tests exit codes, JSON values, number lists and text, and turns a test that does not hold into a
 * failure text passed to harness::fail. Exit checks share exits_with and fail_exit_check,
 * substring checks share fail_substring, and most value checks end in fail_comparison. JSON checks
 * first follow their steps with lookup, which gives null for a missing value instead of failing.
 * `where` is handed down through every helper, so a failure points at the case's line and not at
 * one in here.
 */
#include "support/checks.h"

#include <optional>

#include <fmt/format.h>

#include "harness/check.h"
#include "support/exit_description.h"
#include "support/text.h"

namespace support {
namespace {

// Every failed comparison reads the same way:
//   assertion `actual == expected` failed: {message, or "at {location}"}
//     actual: {actual}
//   expected: {expected}
// The case's own message comes first and whole, as the case wrote it.
std::string show_exit_code(const std::optional<std::int32_t>& exit_code) {
  return exit_code ? std::to_string(*exit_code) : "none (ended by a signal)";
}

// `context` brings its own separator, because nothing is put between it and "failed": with_message
// gives ": text", at_location gives " at findings", and an empty string adds nothing.
std::string comparison_text(std::string_view comparison, std::string_view context,
                            std::string_view actual, std::string_view expected) {
  return fmt::format("assertion `{}` failed{}\n  actual: {}\nexpected: {}", comparison, context,
                     actual, expected);
}

[[noreturn]] void fail_comparison(std::string_view comparison, std::string_view context,
                                  std::string_view actual, std::string_view expected,
                                  SourceLocation where) {
  harness::fail(comparison_text(comparison, context, actual, expected), where);
}

// A failed exit check says first, in a sentence, what ran and how it ended, then
// compares as every check does:
//   quillmark check was ended by signal 11 (SIGSEGV), expected 0
//   assertion `actual == expected` failed: {message}
//     actual: none (ended by a signal)
//   expected: 0
[[noreturn]] void fail_exit_check(const ToolOutput& output, std::string_view wanted,
                                  std::string_view comparison, std::string_view context,
                                  std::string_view expected, SourceLocation where) {
  // A run without a command name still gets a subject for its sentence, as in "the tool exited
  // with 2, expected 0".
  const std::string_view command =
      output.command_name.empty() ? std::string_view("the tool") : output.command_name;
  harness::fail(
      fmt::format("{} {}, expected {}\n{}", command, describe_ending(output), wanted,
                  comparison_text(comparison, context, show_exit_code(output.exit_code), expected)),
      where);
}

std::string with_message(std::string_view message) {
  return message.empty() ? std::string() : fmt::format(": {}", message);
}

std::string at_location(std::string_view location) {
  return location.empty() ? std::string() : fmt::format(" at {}", location);
}

// A run ended by a signal has no exit code and matches no number, so it fails a check for 0 and
// passes check_exit_code_not_zero.
bool exits_with(const ToolOutput& output, int expected) {
  return output.exit_code.has_value() && *output.exit_code == expected;
}

// The debug format adds quotes and escapes, so a newline in a stream shows as \n and the text
// stays on one line.
std::string quoted(std::string_view text) {
  return fmt::format("{:?}", text);
}

// Gives "[1, 2]" for two numbers and "[]" for an empty list. `show_item` must return a
// std::string, since its result is joined to a plain character pointer.
template <class T, class Show>
std::string show_list(const std::vector<T>& list, Show show_item) {
  std::string shown = "[";
  for (std::size_t i = 0; i < list.size(); ++i) {
    shown += (i == 0 ? "" : ", ") + show_item(list[i]);
  }
  return shown + "]";
}

// Substring checks: the case's message comes first, then the needle, and the
// text itself unless the message already shows it whole.
[[noreturn]] void fail_substring(std::string_view condition, std::string_view text,
                                 std::string_view needle, std::string_view message,
                                 SourceLocation where) {
  std::string failure = fmt::format("assertion `{}` failed{}\n  needle: {}", condition,
                                    with_message(message), quoted(needle));
  // With the message "stderr=oops" and the text "oops" the text is already shown and is left out.
  // An empty text is found in every message, so it needs its own test to be shown as "".
  if (message.find(text) == std::string_view::npos || text.empty()) {
    failure += fmt::format("\n    text: {}", quoted(text));
  }
  harness::fail(std::move(failure), where);
}

}  // namespace

void check_exit_code_with_output(const ToolOutput& output, int expected, std::string_view lead,
                                 SourceLocation where) {
  if (!exits_with(output, expected)) {
    // `lead` is joined straight to "stdout=", so a caller's lead must end in its own separator,
    // such as ": ".
    const std::string message = fmt::format("{}stdout={} stderr={}", lead, text_form(output.stdout),
                                            text_form(output.stderr));
    fail_exit_check(output, std::to_string(expected), "actual == expected", with_message(message),
                    std::to_string(expected), where);
  }
}

void check_exit_code(const ToolOutput& output, int expected, SourceLocation where) {
  // The empty string selects the overload that takes a message; with_message then adds nothing to
  // the failure.
  check_exit_code(output, expected, "", where);
}

void check_exit_code(const ToolOutput& output, int expected, std::string_view message,
                     SourceLocation where) {
  if (!exits_with(output, expected)) {
    fail_exit_check(output, std::to_string(expected), "actual == expected", with_message(message),
                    std::to_string(expected), where);
  }
}

void check_exit_code_not_zero(const ToolOutput& output, SourceLocation where) {
  if (exits_with(output, 0)) {
    fail_exit_check(output, "a status other than 0", "actual != expected", "", "0", where);
  }
}

// A missing key or a value of another kind is simply unequal and is shown as found, for example
// null. The expected text is wrapped in Json so that both sides are printed in the same quoted
// form.
void check_text(const Json& root, Steps steps, std::string_view expected, SourceLocation where) {
  const Json& actual = lookup(root, steps);
  if (!equals_text(actual, expected)) {
    fail_comparison("actual == expected", at_location(describe(steps)), show(actual),
                    show(Json(std::string(expected))), where);
  }
}

// Only JSON integers can match: a report with 2.0 fails against 2.
void check_integer(const Json& root, Steps steps, std::int64_t expected, SourceLocation where) {
  const Json& actual = lookup(root, steps);
  if (!equals_integer(actual, expected)) {
    fail_comparison("actual == expected", at_location(describe(steps)), show(actual),
                    std::to_string(expected), where);
  }
}

void check_length(const Json& root, Steps steps, std::size_t expected, SourceLocation where) {
  const std::string location = describe(steps);
  const Json& value = lookup(root, steps);
  // A missing value does not pass as length 0: lookup gives null, and as_array fails on it with
  // the location, before any size is compared.
  const Json::array_t& array = as_array(value, location, where);
  if (array.size() != expected) {
    const std::string of = location.empty() ? "" : fmt::format(" of {}", location);
    harness::fail(fmt::format("assertion `actual == expected` failed for the length{}\n"
                              "  actual: {}\nexpected: {}\n   array: {}",
                              of, array.size(), expected, show(value)),
                  where);
  }
}

void check_string_list(const Json& root, Steps steps, const std::vector<std::string>& expected,
                       SourceLocation where) {
  const std::string location = describe(steps);
  // An element that is not a string fails inside texts_of with its position, such as "filter →
  // effectiveIds → 1", before the lists are compared.
  const std::vector<std::string> actual =
      texts_of(as_array(lookup(root, steps), location, where), location, where);
  if (actual != expected) {
    fail_comparison("actual == expected", at_location(location), show_list(actual, quoted),
                    show_list(expected, quoted), where);
  }
}

void check_equal(const std::vector<std::uint64_t>& actual,
                 const std::vector<std::uint64_t>& expected, SourceLocation where) {
  if (actual != expected) {
    // std::to_string is overloaded and cannot be passed to the template by name, so a lambda picks
    // the overload.
    const auto number = [](std::uint64_t value) { return std::to_string(value); };
    fail_comparison("actual == expected", "", show_list(actual, number),
                    show_list(expected, number), where);
  }
}

// An empty needle is found in any text, so it passes here and fails in check_not_contains.
void check_contains(std::string_view text, std::string_view needle, std::string_view message,
                    SourceLocation where) {
  if (text.find(needle) == std::string_view::npos) {
    fail_substring("text contains needle", text, needle, message, where);
  }
}

void check_not_contains(std::string_view text, std::string_view needle, std::string_view message,
                        SourceLocation where) {
  if (text.find(needle) != std::string_view::npos) {
    fail_substring("text does not contain needle", text, needle, message, where);
  }
}

}  // namespace support
