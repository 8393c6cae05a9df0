#pragma once

#include <string>

namespace tool {

// What tells this build of the running executable from any other: its GNU build id
// ("build-id:" and the note's bytes in hex), which the linker computes from the whole output, so
// that a rebuild whose code changed has another even under the same version. Where the
// executable carries no such note, its size and modification time as the system gives them
// ("file:1234:1700000000123456789"); an empty string where neither can be had.
std::string executable_build();

}  // namespace tool
