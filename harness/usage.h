#pragma once

#include <string>
#include <string_view>

namespace harness {

// The --help text: "Usage: {program} [OPTIONS] [FILTERS...]", every option of
// option_table() but the hidden ones (the experimental ones apart), the runner's
// environment variables, notes on filters, parallel running, order and output
// capture, and last the program's own `notes` (may be empty).
std::string usage_text(std::string_view program, std::string_view notes);

}  // namespace harness
