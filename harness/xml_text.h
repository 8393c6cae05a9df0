#pragma once

#include <string>
#include <string_view>

namespace harness {

// Where escaped text goes.
enum class XmlPlace { kAttribute, kContent };

// `text` for an XML 1.0 attribute value or element content, so that a parser reads
// back the same text: `&`, `<`, `>` and `"` become entities; a carriage return, and
// in an attribute also a line feed and a tab, become character references (a parser
// would otherwise normalise them); invalid UTF-8 and the characters XML 1.0 cannot
// hold at all (the other control bytes, U+FFFE, U+FFFF) become U+FFFD.
std::string xml_escaped(std::string_view text, XmlPlace place);

}  // namespace harness
