#pragma once

#include <string>
#include <string_view>

namespace tool {

// Text from the project (an id, a title, a path, a message) as Markdown inline text that
// renders as the same characters and as nothing else: each character that could start
// markup (emphasis, code, links, images, raw HTML, entities, strikethrough, a table's cell
// border) is escaped with a backslash; a word joiner (U+2060, invisible) follows each "@",
// the ":" of "://", the "www" of "www." and the sign of a numbered or named
// reference ("#123", "!12", "~bug", "GH-7"), so that no GitHub-flavoured renderer makes an
// autolink, an address link or a mention of it; line ends and other control characters
// become blanks, and invalid UTF-8 U+FFFD. Fit for a line, a list item or a table cell.
std::string markdown_text(std::string_view raw);

// Text from the project as one Markdown code span, shown verbatim in code type: the span's
// fence is a run of backticks longer than any in the text, so that no backtick of it ends
// the span early; control characters become blanks, invalid UTF-8 U+FFFD. Not for a table
// cell, where a "|" would still end the cell.
std::string markdown_code(std::string_view raw);

}  // namespace tool
