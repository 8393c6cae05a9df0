/*
 * Parses arguments in two passes: a Reader walks them left to right and files each option's values
 * in a map under its rule's name, then parse_command_line goes through the table and rejects
 * unwanted repeats. The walk and take() share the position next_, which take() moves on when a
 * value stands in the following argument. Long and short spellings of one rule share a map key, so
 * lookups must use OptionRule::name().
 */
#include "harness/command_line.h"

#include <algorithm>
#include <optional>

#include <fmt/format.h>

#include "harness/fatal_error.h"

namespace harness {

namespace {

const OptionRule* find_long(std::span<const OptionRule> table, std::string_view name) {
  const auto found = std::ranges::find_if(table, [&](const OptionRule& rule) {
    // Rules without a long name are skipped, so "--=x", whose name part is empty, is reported as
    // unrecognized instead of matching one of them.
    return !rule.long_name.empty() && rule.long_name == name;
  });
  return found == table.end() ? nullptr : &*found;
}

const OptionRule* find_short(std::span<const OptionRule> table, char letter) {
  const auto found = std::ranges::find_if(table, [&](const OptionRule& rule) {
    return rule.short_name != '\0' && rule.short_name == letter;
  });
  return found == table.end() ? nullptr : &*found;
}

// Walks the arguments once, keeping the position so that a value can be taken from
// the next argument.
class Reader {
 public:
  Reader(std::span<const OptionRule> table, std::span<const std::string> args)
      : table_(table), args_(args) {}

  std::map<std::string, std::vector<std::string>, std::less<>> given;
  std::vector<std::string> free;

  void read_all() {
    while (next_ < args_.size()) {
      const std::string& arg = args_[next_++];
      if (arg == "--") {
        // next_ is already past the "--" here, so the separator itself is not copied.
        free.insert(free.end(), args_.begin() + static_cast<std::ptrdiff_t>(next_), args_.end());
        return;
      }
      if (arg.starts_with("--")) {
        read_long(std::string_view(arg).substr(2));
      } else if (arg.size() > 1 && arg.front() == '-') {
        read_shorts(std::string_view(arg).substr(1));
      } else {
        free.push_back(arg);
      }
    }
  }

 private:
  void read_long(std::string_view body) {
    const std::size_t equals = body.find('=');
    const std::string_view name = body.substr(0, equals);
    std::optional<std::string> attached;
    if (equals != std::string_view::npos) {
      // Only the first '=' splits: "--a=b=c" gives the value "b=c", and "--a=" gives an empty
      // value that still counts as attached.
      attached = std::string(body.substr(equals + 1));
    }
    const OptionRule* rule = find_long(table_, name);
    if (rule == nullptr) {
      throw FatalError{fmt::format("Unrecognized option: '{}'", name)};
    }
    take(*rule, name, std::move(attached));
  }

  void read_shorts(std::string_view letters) {
    for (std::size_t i = 0; i < letters.size(); ++i) {
      const std::string_view letter = letters.substr(i, 1);
      const OptionRule* rule = find_short(table_, letters[i]);
      if (rule == nullptr) {
        throw FatalError{fmt::format("Unrecognized option: '{}'", letter)};
      }
      // The rest of the group becomes the value: with a flag q and a valued Z, "-qZab" takes q,
      // then Z with "ab". A valued letter at the end falls through and take() reads the next
      // argument.
      if (rule->takes_value() && i + 1 < letters.size()) {
        take(*rule, letter, std::string(letters.substr(i + 1)));
        return;
      }
      take(*rule, letter, std::nullopt);
    }
  }

  // `spelled` is the name as the user wrote it, which the errors repeat.
  void take(const OptionRule& rule, std::string_view spelled, std::optional<std::string> attached) {
    std::vector<std::string>& values = given[rule.name()];
    if (!rule.takes_value()) {
      if (attached) {
        throw FatalError{fmt::format("Option '{}' does not take an argument", spelled)};
      }
      // One empty string per use lets the size test in parse_command_line count flags and valued
      // options alike.
      values.emplace_back();
    } else if (attached) {
      values.push_back(std::move(*attached));
    } else if (next_ < args_.size()) {
      values.push_back(args_[next_++]);
    } else {
      throw FatalError{fmt::format("Argument to option '{}' missing", spelled)};
    }
  }

  std::span<const OptionRule> table_;
  std::span<const std::string> args_;
  std::size_t next_ = 0;
};

}  // namespace

const std::vector<std::string>& ParsedCommandLine::values(std::string_view name) const {
  // Static, so that the reference returned for an absent option stays valid after the call.
  static const std::vector<std::string> kNone;
  const auto found = given_.find(name);
  return found == given_.end() ? kNone : found->second;
}

const std::string* ParsedCommandLine::value(std::string_view name) const {
  const std::vector<std::string>& all = values(name);
  return all.empty() ? nullptr : &all.back();
}

ParsedCommandLine parse_command_line(std::span<const OptionRule> table,
                                     std::span<const std::string> args) {
  Reader reader(table, args);
  reader.read_all();
  for (const OptionRule& rule : table) {
    const auto found = reader.given.find(rule.name());
    // Both spellings count together, so a short and a long use of the same rule make two.
    if (!rule.repeatable && found != reader.given.end() && found->second.size() > 1) {
      throw FatalError{fmt::format("Option '{}' given more than once", rule.name())};
    }
  }
  ParsedCommandLine parsed;
  parsed.given_ = std::move(reader.given);
  parsed.free_ = std::move(reader.free);
  return parsed;
}

}  // namespace harness
