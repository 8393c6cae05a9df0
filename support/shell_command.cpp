/*
 * Builds a command line for a POSIX shell, quoting both paths unconditionally and an argument only
 * when it is empty or holds a character outside the literal set.
 */
#include "support/shell_command.h"

#include <algorithm>

namespace support {

namespace {

// Characters no POSIX shell gives a meaning in an unquoted word.
bool is_literal(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("_-+=.,:/@%").find(c) != std::string_view::npos;
}

std::string always_quoted(std::string_view word) {
  std::string quoted = "'";
  for (const char c : word) {
    // A single-quoted word cannot contain a quote, so it is closed, an escaped quote added and
    // reopened: it's becomes 'it'\''s'.
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

}  // namespace

std::string shell_quoted(std::string_view word) {
  // Unquoted, an empty argument would vanish from the line; it becomes ''.
  if (!word.empty() && std::ranges::all_of(word, is_literal)) {
    return std::string(word);
  }
  return always_quoted(word);
}

std::string shell_command(const std::filesystem::path& directory, std::string_view program,
                          std::span<const std::string> arguments) {
  std::string line = "cd " + always_quoted(directory.string()) + " && " + always_quoted(program);
  for (const std::string& argument : arguments) {
    line += " " + shell_quoted(argument);
  }
  return line;
}

}  // namespace support
