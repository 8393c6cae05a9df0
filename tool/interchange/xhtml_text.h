#pragma once

#include <pugixml.hpp>
#include <string>

namespace tool {

// The plain text of the XHTML inside `container` (a THE-VALUE element), for reports: each
// paragraph, heading, list item, table row or other block on lines of its own, <br> a line
// end, entities decoded (the parser did that), blanks collapsed to one within a line and
// trimmed at its ends, empty lines at the start and end dropped. Walks the tree without
// recursion, so that no nesting however deep overflows the stack.
std::string xhtml_plain_text(const pugi::xml_node& container);

// The XHTML inside `container` as XML text, element names and prefixes as the file wrote
// them, for export. pugixml's printer walks without recursion too.
std::string xhtml_fragment(const pugi::xml_node& container);

}  // namespace tool
