#pragma once

#include <string>
#include <string_view>

namespace tool {

// Text from the project as HTML text or an attribute value: markup characters become
// references, control characters (not allowed in HTML) a blank, and invalid UTF-8 U+FFFD. A
// requirement titled "<script>" is text on the page, never markup.
std::string html(std::string_view raw);

}  // namespace tool
