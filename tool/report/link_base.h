#pragma once

#include <string_view>

namespace tool {

// Whether `base` may lead the HTML report's evidence links: an http or https address, or a
// relative one (no scheme, as "../src/"). Any other scheme could run or fetch something on a
// reader's click (javascript:, data:, file:), and a control character could hide a scheme
// from this check, since browsers drop tabs and line ends from addresses: both are refused.
bool is_allowed_link_base(std::string_view base);

}  // namespace tool
