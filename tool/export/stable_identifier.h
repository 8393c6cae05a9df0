#pragma once

#include <string>
#include <string_view>

namespace tool {

// An identifier that the same project and key give on every run and machine, and that
// differs for any other: `kind`, a '-', and 32 hex digits of the XXH3 128-bit hash of the
// project's name, the kind and the key. It starts with a letter and holds only letters,
// digits and '-', so it is a valid xsd:ID (an NCName), as ReqIF's IDENTIFIERs must be.
// `kind` must start with a letter: "req", "rel", "node", ...
std::string stable_identifier(std::string_view kind, std::string_view project,
                              std::string_view key);

}  // namespace tool
