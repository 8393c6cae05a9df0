#pragma once

#include <string>
#include <string_view>

namespace tool {

// A relative URI reference for a project path ("src/my file.rs" gives "src/my%20file.rs"):
// every byte but the unreserved ones and "/" percent-encoded, so that blanks, "#", "?" and
// "%" in names survive in links and SARIF locations.
std::string path_uri(std::string_view path);

}  // namespace tool
