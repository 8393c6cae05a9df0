#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace tool {

// A place in a file; line and column count from 1, and 0 means "not known".
struct SourcePosition {
  std::string path;
  std::size_t line = 0;
  std::size_t column = 0;
};

// "path:line:column", leaving out what is not known.
std::string format_position(const SourcePosition& where);

// The manifest cannot be used: it is missing, is not valid TOML, or declares something
// inconsistent. what() reads "quillmark.toml:7:12: unknown family ...", position first.
class ManifestError : public std::runtime_error {
 public:
  ManifestError(SourcePosition where, const std::string& message);

  const SourcePosition& where() const { return where_; }

  // The message without the position.
  const std::string& message() const { return message_; }

 private:
  SourcePosition where_;
  std::string message_;
};

// The command line asks for something that does not exist: an unknown option, group,
// requirement id, type or stage. what() is the message without the "invalid argument" prefix.
class InvalidArgument : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace tool
