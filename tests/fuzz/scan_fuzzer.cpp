// Any bytes as a file of one comment family (SCANNED_FAMILY, set by the build), scanned
// for tags. Properties:
// - the comment spans are ascending, disjoint and inside the file;
// - tags and malformed tags come in line order, each on a line the file has;
// - the text of each tag, "[stage->id]", stands at its line inside a comment span, and
//   no line reports a tag more often than it holds it;
// - the text shown for a malformed tag stands at its line;
// - the result does not change when every "\r\n" and lone "\r" becomes "\n": the three
//   line ends are one to the scanner.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "tool/comment_spans.h"
#include "tool/family.h"
#include "tool/scan.h"
#include "tool/tags.h"
#include "tests/fuzz/violated.h"

namespace {

using tool::Span;

const tool::Family kFamily = *tool::parse_family(SCANNED_FAMILY);

// Where each line starts and ends (without its line end), reading "\n", "\r\n" and a
// lone "\r" as line ends.
std::vector<Span> split_lines(std::string_view text) {
  std::vector<Span> lines;
  std::size_t begin = 0;
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    if (text[pos] == '\n' || text[pos] == '\r') {
      lines.push_back({begin, pos});
      if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') {
        ++pos;
      }
      begin = pos + 1;
    }
  }
  lines.push_back({begin, text.size()});
  return lines;
}

std::string with_newlines_only(std::string_view text) {
  std::string out;
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    if (text[pos] == '\r') {
      out.push_back('\n');
      if (pos + 1 < text.size() && text[pos + 1] == '\n') {
        ++pos;
      }
    } else {
      out.push_back(text[pos]);
    }
  }
  return out;
}

std::string tag_text(const tool::Tag& tag) {
  return fmt::format("[{}->{}]", tool::stage_name(tag.stage), tag.id);
}

void check_spans(std::string_view text, const std::vector<Span>& spans) {
  std::size_t floor = 0;
  for (const Span& span : spans) {
    fuzz::require(span.begin >= floor && span.begin < span.end && span.end <= text.size(),
                  "comment spans are ascending, disjoint, not empty and inside the file");
    floor = span.end;
  }
}

// Where `needle` occurs inside one comment span within `line`, counting each place once.
std::size_t occurrences_in_spans(std::string_view text, const Span& line,
                                 const std::vector<Span>& spans, std::string_view needle) {
  std::size_t count = 0;
  for (const Span& span : spans) {
    const std::size_t begin = std::max(span.begin, line.begin);
    const std::size_t end = std::min(span.end, line.end);
    if (begin >= end) {
      continue;
    }
    const std::string_view part = text.substr(begin, end - begin);
    for (auto at = part.find(needle); at != std::string_view::npos;
         at = part.find(needle, at + 1)) {
      ++count;
    }
  }
  return count;
}

void check_tags(std::string_view text, const tool::TagScan& scan, const std::vector<Span>& spans) {
  const std::vector<Span> lines = split_lines(text);
  std::size_t previous = 1;
  for (const tool::Tag& tag : scan.tags) {
    fuzz::require(tag.line >= previous && tag.line <= lines.size(),
                  "tags come in line order, on lines the file has");
    previous = tag.line;
    const std::string shown = tag_text(tag);
    const auto reported = std::ranges::count_if(scan.tags, [&](const tool::Tag& other) {
      return other == tag;
    });
    const std::size_t present = occurrences_in_spans(text, lines[tag.line - 1], spans, shown);
    if (static_cast<std::size_t>(reported) > present) {
      fuzz::violated(fmt::format("{} reported {} times at line {}, present {} times in comments",
                                 shown, reported, tag.line, present));
    }
  }
  previous = 1;
  for (const tool::MalformedTag& malformed : scan.malformed) {
    fuzz::require(malformed.line >= previous && malformed.line <= lines.size(),
                  "malformed tags come in line order, on lines the file has");
    previous = malformed.line;
    std::string_view shown = malformed.text;
    if (shown.ends_with("...")) {
      shown.remove_suffix(3);
    }
    const Span& line = lines[malformed.line - 1];
    if (text.substr(line.begin, line.end - line.begin).find(shown) == std::string_view::npos) {
      fuzz::violated(fmt::format("malformed tag \"{}\" is not at line {}", malformed.text,
                                 malformed.line));
    }
  }
}

bool same_findings(const tool::TagScan& a, const tool::TagScan& b) {
  const auto same_malformed = [](const tool::MalformedTag& x, const tool::MalformedTag& y) {
    return x.line == y.line && x.text == y.text && x.reason == y.reason;
  };
  return a.tags == b.tags && std::ranges::equal(a.malformed, b.malformed, same_malformed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<Span> spans = tool::comment_spans(kFamily, text);
  check_spans(text, spans);
  const tool::TagScan scan = tool::scan_text(kFamily, text);
  check_tags(text, scan, spans);
  if (text.find('\r') != std::string_view::npos) {
    fuzz::require(same_findings(scan, tool::scan_text(kFamily, with_newlines_only(text))),
                  "\"\\r\\n\" and a lone \"\\r\" end lines as \"\\n\" does");
  }
  return 0;
}
