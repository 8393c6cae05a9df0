#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace tool {

// Something a requirements file holds that a reader could not use, while it read the rest: a
// reference to nothing, an unknown datatype, an older namespace, a date in a wrong form.
struct InterchangeWarning {
  // The file as the caller named it; an archive's entry reads "system.reqifz!system.reqif".
  std::string file;
  // The 1-based line of the element the warning is about; 0 when not known.
  std::size_t line = 0;
  // The IDENTIFIER (or a need's id) of the element it is about; empty when it has none.
  std::string element;
  // What was wrong, lowercase, the offending value quoted.
  std::string message;
};

// "system.reqif:12: "_ab12": no spec-object is identified as "_cd34"", the place first and
// the element's identifier left out when there is none.
std::string describe(const InterchangeWarning& warning);

// A requirements file that cannot be read at all: not XML, not JSON, a DTD, an archive that
// is damaged or too large. what() reads "system.reqif:3: ...", the place first.
class InterchangeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws InterchangeError reading "file:line: what" ("file: what" when line is 0).
[[noreturn]] void fail_interchange(const std::string& file, std::size_t line,
                                   const std::string& what);

}  // namespace tool
