#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tool {

// A comment syntax shared by several languages; it decides where tags count in a file.
// The names are fixed: a manifest may map extensions to them, never define new ones.
//   c_like    "//" line and "/* */" block comments, not inside string literals
//   hash      "#" comments (and PowerShell's "<# #>" blocks), not inside quoted strings
//   markdown  prose and HTML comments, not code blocks (fenced or indented) or code spans
//   python    "#" comments and docstrings (a string that is the first statement of a module,
//             class or function body)
//   roff      '\"' and '\#' comments and ".ig" blocks of man pages, not the page's text
//   tla       "\*" line comments; "(* *)" block comments are left out
enum class Family { kCLike, kHash, kMarkdown, kPython, kRoff, kTla };

// "c_like", "hash", "markdown", "python", "roff" or "tla".
std::string_view family_name(Family family);

// The family named `name`, or nothing when the tool has no family of that name.
std::optional<Family> parse_family(std::string_view name);

// "c_like, hash, markdown, python, roff, tla", for messages.
std::string family_names();

}  // namespace tool
