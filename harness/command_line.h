#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace harness {

// How the usage text shows an option.
enum class Listing {
  kShown,
  // Accepted but left out of the usage text (an older spelling).
  kHidden,
  // Listed apart: it needs an experimental mode that this runner does not provide.
  kExperimental,
};

// One row of an option table.
struct OptionRule {
  // "test-threads" for --test-threads; empty for an option with a short name only.
  std::string_view long_name = {};
  // 'q' for -q; '\0' when the option has no short name.
  char short_name = '\0';
  // What the usage text calls the option's argument ("N"); empty for a flag.
  std::string_view value_name = {};
  // Whether the option may be given more than once.
  bool repeatable = false;
  Listing listing = Listing::kShown;
  // The usage text's description; '\n' separates its lines.
  std::string_view description = {};

  bool takes_value() const { return !value_name.empty(); }

  // The name that errors use: the long name without dashes, else the short letter.
  std::string name() const {
    return long_name.empty() ? std::string(1, short_name) : std::string(long_name);
  }
};

// What a command line gave, read against a table.
class ParsedCommandLine {
 public:
  // Whether the option (by OptionRule::name()) was given.
  bool has(std::string_view name) const { return given_.contains(name); }

  // Every value given to the option, in order; a flag has one empty value per use.
  const std::vector<std::string>& values(std::string_view name) const;

  // The last value given to the option, or nullptr when it was not given.
  const std::string* value(std::string_view name) const;

  // The arguments that are neither options nor their values, in order.
  const std::vector<std::string>& free() const { return free_; }

 private:
  friend ParsedCommandLine parse_command_line(std::span<const OptionRule>,
                                              std::span<const std::string>);

  std::map<std::string, std::vector<std::string>, std::less<>> given_;
  std::vector<std::string> free_;
};

// Reads `args` (without the program's name) against `table`, as established option
// parsers do: "--name", "--name=value" or "--name value"; "-x", short flags joined
// ("-qh"), a short option's value attached ("-Zvalue") or following; "--" ends the
// options; anything else, "-" included, is a free argument. An option's value is
// the next argument whatever it looks like.
// Throws FatalError at the first bad argument, in argument order ("Unrecognized
// option: 'x'", "Argument to option 'x' missing", "Option 'x' does not take an
// argument"); then for the first option, in table order, given more than once
// without being repeatable ("Option 'x' given more than once").
ParsedCommandLine parse_command_line(std::span<const OptionRule> table,
                                     std::span<const std::string> args);

}  // namespace harness
