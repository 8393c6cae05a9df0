#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "harness/source_location.h"
#include "support/json.h"
#include "support/process.h"

// The checks the cases make. Each one that does not hold throws harness::Failure
// with a text that names the comparison and shows the actual and the expected
// value, after the case's own message where it gives one.
namespace support {

using harness::SourceLocation;

// Exit status, in its four forms. An absent exit code equals no number. A failure
// begins with a sentence of what ran and how it ended, "quillmark check exited with
// 0, expected a status other than 0", before the comparison.
// Equal to `expected`; the message is "{lead}stdout={} stderr={}" with the text
// forms of both streams, built only when the check fails.
void check_exit_code_with_output(const ToolOutput& output, int expected, std::string_view lead = "",
                                 SourceLocation where = SourceLocation::current());
// Equal to `expected`, without a message of its own.
void check_exit_code(const ToolOutput& output, int expected,
                     SourceLocation where = SourceLocation::current());
// Equal to `expected`, with the case's own fixed message.
void check_exit_code(const ToolOutput& output, int expected, std::string_view message,
                     SourceLocation where = SourceLocation::current());
// Not equal to 0: any other code passes, and so does an absent one.
void check_exit_code_not_zero(const ToolOutput& output,
                              SourceLocation where = SourceLocation::current());

// The value at `steps` from `root` is a JSON string with exactly `expected`.
void check_text(const Json& root, Steps steps, std::string_view expected,
                SourceLocation where = SourceLocation::current());
// The value at `steps` is a JSON integer equal to `expected`.
void check_integer(const Json& root, Steps steps, std::int64_t expected,
                   SourceLocation where = SourceLocation::current());
// The value at `steps` is an array of exactly `expected` elements.
void check_length(const Json& root, Steps steps, std::size_t expected,
                  SourceLocation where = SourceLocation::current());
// The value at `steps` is an array of strings whose texts are `expected`, in order.
void check_string_list(const Json& root, Steps steps, const std::vector<std::string>& expected,
                       SourceLocation where = SourceLocation::current());
// Two lists of numbers are equal: same length, values and order.
void check_equal(const std::vector<std::uint64_t>& actual,
                 const std::vector<std::uint64_t>& expected,
                 SourceLocation where = SourceLocation::current());

// Substring tests on a stream's text form; `message` is the case's own and is
// shown as it is given.
void check_contains(std::string_view text, std::string_view needle, std::string_view message,
                    SourceLocation where = SourceLocation::current());
void check_not_contains(std::string_view text, std::string_view needle, std::string_view message,
                        SourceLocation where = SourceLocation::current());

}  // namespace support
