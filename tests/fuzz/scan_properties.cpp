#include "tests/fuzz/scan_properties.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "tests/fuzz/violated.h"
#include "tool/base/stamp_text.h"
#include "tool/lex/comment_spans.h"
#include "tool/lex/tags.h"
#include "tool/base/requirement_id.h"
#include "tool/scan/scan.h"

namespace fuzz {

namespace {

using tool::Span;

// Where each line starts and ends (without its line end), reading "\n", "\r\n" and a
// lone "\r" as line ends.
std::vector<Span> split_lines(std::string_view text) {
  std::vector<Span> lines;
  std::size_t begin = 0;
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    if (text[pos] == '\n' || text[pos] == '\r') {
      lines.push_back({begin, pos});
      // Steps over the second byte of "\r\n" so the pair ends one line, not two: "a\r\nb" gives
      // {0, 1} and {3, 4}.
      if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') {
        ++pos;
      }
      begin = pos + 1;
    }
  }
  // Added even when nothing follows the last line end, so there is at least one line, and "a\n"
  // has two.
  lines.push_back({begin, text.size()});
  return lines;
}

// Turns "a\r\nb\rc" into "a\nb\nc". The number of lines and the text on each stay the same, so
// findings from both forms can be compared line by line.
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

// The built-ins and stages of a project's own, one of them starting as a built-in does and
// one with a digit and a '_', so that the search for their words is checked too.
const tool::StageTable kStageTable = [] {
  tool::StageTable stages;
  stages.declare("review", "", false);
  stages.declare("impl_review", "", true);
  stages.declare("sign_off2", "", false);
  return stages;
}();

std::string tag_text(const tool::Tag& tag) {
  return fmt::format("[{}->{}]", kStageTable.name(tag.stage), tag.id);
}

void check_spans(std::string_view text, const std::vector<Span>& spans) {
  std::size_t floor = 0;
  for (const Span& span : spans) {
    // Spans may touch, as one may begin right where the last ended, but they may not overlap.
    require(span.begin >= floor && span.begin < span.end && span.end <= text.size(),
            "comment spans are ascending, disjoint, not empty and inside the file");
    floor = span.end;
  }
}

// "[doc->", "[impl->", ...: how each stage's tags begin.
const std::vector<std::string> kHeads = [] {
  std::vector<std::string> heads;
  for (const tool::Stage stage : kStageTable.all()) {
    heads.push_back(fmt::format("[{}->", kStageTable.name(stage)));
  }
  return heads;
}();

// The 1-based number of the line that holds `pos`.
std::size_t line_of(const std::vector<Span>& lines, std::size_t pos) {
  // Finds the first line that begins after `pos`; its 0-based index is the 1-based number of the
  // line before it. With lines beginning at 0 and 3, position 1 gives 1 and position 3 gives 2.
  // The first line begins at 0, so the result is at least 1.
  const auto after = std::ranges::upper_bound(lines, pos, {}, &Span::begin);
  return static_cast<std::size_t>(after - lines.begin());
}

// Every "[stage->id]" that lies whole inside one comment span, in text order, a repeat
// of the tag just before it on its line left out: what the scanner must report, read
// here by plain search.
std::vector<tool::Tag> expected_tags(std::string_view text, const std::vector<Span>& spans,
                                     const std::vector<Span>& lines) {
  std::vector<tool::Tag> tags;
  for (const Span& span : spans) {
    const std::string_view inside = text.substr(0, span.end);
    for (std::size_t at = inside.find('[', span.begin); at != std::string_view::npos;
         at = inside.find('[', at + 1)) {
      for (const tool::Stage stage : kStageTable.all()) {
        const std::string& head = kHeads[tool::stage_index(stage)];
        if (inside.substr(at).starts_with(head)) {
          const std::size_t id_begin = at + head.size();
          std::size_t id_end = id_begin;
          while (id_end < inside.size() && tool::is_id_char(inside[id_end])) {
            ++id_end;
          }
          // "@" and a stamp may follow the id: "[impl->REQ-A@3f2a9c]".
          std::size_t close = id_end;
          if (close < inside.size() && inside[close] == '@') {
            const std::size_t stamp_end = inside.find(']', close + 1);
            if (stamp_end != std::string_view::npos &&
                tool::is_stamp_text(inside.substr(close + 1, stamp_end - close - 1))) {
              close = stamp_end;
            }
          }
          if (id_end > id_begin && close < inside.size() && inside[close] == ']') {
            tool::Tag tag{stage, std::string(inside.substr(id_begin, id_end - id_begin)),
                          line_of(lines, at)};
            // The scanner keeps a tag repeated anywhere on its line once.
            const bool repeated = std::ranges::any_of(
                tags, [&](const tool::Tag& earlier) { return earlier.same_line_as(tag); });
            if (!repeated) {
              tags.push_back(std::move(tag));
            }
          }
        }
      }
    }
  }
  return tags;
}

void check_tags(std::string_view text, const tool::TagScan& scan, const std::vector<Span>& spans) {
  const std::vector<Span> lines = split_lines(text);
  const std::vector<tool::Tag> expected = expected_tags(text, spans, lines);
  // Columns are the scanner's own; the model knows lines.
  const bool same = std::ranges::equal(
      scan.tags, expected, [](const auto& a, const auto& b) { return a.same_line_as(b); });
  // Lists both sides with their lines, so the message alone shows which tag was lost or invented.
  if (!same) {
    std::vector<std::string> reported;
    std::vector<std::string> present;
    for (const tool::Tag& tag : scan.tags) {
      reported.push_back(fmt::format("{} at line {}", tag_text(tag), tag.line));
    }
    for (const tool::Tag& tag : expected) {
      present.push_back(fmt::format("{} at line {}", tag_text(tag), tag.line));
    }
    violated(fmt::format("the scanner reported [{}], the comments hold [{}]",
                         fmt::join(reported, ", "), fmt::join(present, ", ")));
  }
  // Starting at 1 also refuses a line number of 0, which would break the `malformed.line - 1`
  // index below.
  std::size_t previous = 1;
  for (const tool::MalformedTag& malformed : scan.malformed) {
    require(malformed.line >= previous && malformed.line <= lines.size(),
            "malformed tags come in line order, on lines the file has");
    previous = malformed.line;
    std::string_view shown = malformed.text;
    // The dots may be the scanner's own mark and not in the file, so they are not searched for. If
    // the file does hold them, the shorter text is still found.
    if (shown.ends_with("...")) {
      shown.remove_suffix(3);
    }
    const Span& line = lines[malformed.line - 1];
    if (text.substr(line.begin, line.end - line.begin).find(shown) == std::string_view::npos) {
      violated(
          fmt::format("malformed tag \"{}\" is not at line {}", malformed.text, malformed.line));
    }
  }
}

// Tags are compared with their own ==, unlike in check_tags, which compares them with
// same_line_as.
bool same_findings(const tool::TagScan& a, const tool::TagScan& b) {
  const auto same_malformed = [](const tool::MalformedTag& x, const tool::MalformedTag& y) {
    return x.line == y.line && x.text == y.text && x.reason == y.reason;
  };
  return a.tags == b.tags && std::ranges::equal(a.malformed, b.malformed, same_malformed);
}

}  // namespace

void check_scan(tool::Language language, std::string_view text) {
  const std::vector<Span> spans = tool::comment_spans(language, text);
  check_spans(text, spans);
  const tool::TagScan scan = tool::scan_text(language, text, kStageTable);
  check_tags(text, scan, spans);
  if (text.find('\r') != std::string_view::npos) {
    require(same_findings(scan, tool::scan_text(language, with_newlines_only(text), kStageTable)),
            "\"\\r\\n\" and a lone \"\\r\" end lines as \"\\n\" does");
  }
}

}  // namespace fuzz
