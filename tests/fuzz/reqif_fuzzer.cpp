// Any bytes as a ReqIF file (or, when they start as a zip does, a .reqifz archive), read by
// read_reqif or read_reqifz. Each ends in one of two ways:
// - a document whose every warning, object and relation names a line of the text, whose trees
//   list each node after its parent and one level under it, and whose values' plain text
//   holds no blank at the start or end of a line, none doubled, and no empty first or last
//   line;
// - one InterchangeError naming the file first, its line (when it gives one) in the text.
// Anything else thrown, a crash, a stack overflow or a sanitizer's report ends the run.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "tests/fuzz/violated.h"
#include "tool/interchange/read_reqif.h"
#include "tool/interchange/reqifz_archive.h"

namespace {

constexpr std::string_view kPath = "system.reqif";

std::size_t lines_in(std::string_view text) {
  return static_cast<std::size_t>(std::ranges::count(text, '\n')) + 1;
}

void check_line(std::size_t line, std::size_t lines, std::string_view what) {
  if (line < 1 || line > lines) {
    fuzz::violated(fmt::format("{} names line {}, not one of the text's {}", what, line, lines));
  }
}

void check_plain_text(const std::string& text) {
  fuzz::require(text.find("  ") == std::string::npos, "no blank is doubled");
  fuzz::require(text.find(" \n") == std::string::npos && text.find("\n ") == std::string::npos,
                "no line starts or ends in a blank");
  fuzz::require(text.empty() || (text.front() != '\n' && text.back() != '\n' &&
                                 text.front() != ' ' && text.back() != ' '),
                "the text neither starts nor ends in an empty line or a blank");
}

void check_values(const tool::ReqifValues& values) {
  for (const tool::ReqifValue& value : values.values) {
    if (value.kind == tool::ReqifKind::kXhtml) {
      check_plain_text(value.text);
    }
  }
}

void check_document(const tool::ReqifDocument& document, std::size_t lines, bool archived) {
  for (const tool::InterchangeWarning& warning : document.warnings) {
    fuzz::require(!warning.message.empty(), "a warning says what was wrong");
    if (!archived) {
      fuzz::require(warning.file == kPath, "a warning names the file");
      check_line(warning.line, lines, "a warning");
    }
  }
  for (const tool::ReqifObject& object : document.objects) {
    if (!archived) {
      check_line(object.line, lines, "an object");
    }
    check_values(object);
  }
  for (const tool::ReqifSpecification& specification : document.specifications) {
    for (std::size_t at = 0; at < specification.nodes.size(); ++at) {
      const tool::ReqifHierarchyNode& node = specification.nodes[at];
      if (node.parent == tool::ReqifHierarchyNode::kNoParent) {
        fuzz::require(node.depth == 0, "a node under the specification is at depth 0");
        continue;
      }
      fuzz::require(node.parent < at, "a node comes after its parent");
      fuzz::require(node.depth == specification.nodes[node.parent].depth + 1,
                    "a node is one level under its parent");
    }
  }
}

void check_error(std::string_view text, const tool::InterchangeError& error, bool archived) {
  const std::string_view message = error.what();
  const std::string_view file = archived ? "system.reqifz" : kPath;
  fuzz::require(message.starts_with(file), "an error names the file first");
  if (archived || !message.substr(file.size()).starts_with(":")) {
    return;
  }
  std::size_t line = 0;
  for (const char c : message.substr(file.size() + 1)) {
    if (c < '0' || c > '9') {
      break;
    }
    line = line * 10 + static_cast<std::size_t>(c - '0');
  }
  check_line(line, lines_in(text), "an error");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const bool archived = bytes.starts_with("PK");
  try {
    if (archived) {
      for (const auto& document : tool::read_reqifz(bytes, "system.reqifz", 1 << 20)) {
        check_document(document, 0, true);
      }
    } else {
      check_document(tool::read_reqif(bytes, std::string(kPath)), lines_in(bytes), false);
    }
  } catch (const tool::InterchangeError& error) {
    check_error(bytes, error, archived);
  }
  return 0;
}
