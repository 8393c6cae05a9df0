#include <cctype>
#include <string>
#include <string_view>

#include "tool/lex/comment_spans.h"
#include "tool/lex/cursor.h"
#include "tool/lex/language.h"
#include "tool/lex/lexing.h"

namespace tool {

using lex::add_span;
using lex::find_line_end;
using lex::skip_line_end;

namespace {

using lex::is_blank;

// A heredoc's end word; with "<<-" the end line may be indented by tabs.
struct Heredoc {
  std::string_view word;
  bool strip_tabs = false;
};

// The heredocs a line opens ("RUN <<EOF", "COPY <<-'A' <<B /dst"), in order.
std::vector<Heredoc> heredocs_of(std::string_view line) {
  std::vector<Heredoc> heredocs;
  for (std::size_t at = line.find("<<"); at != std::string_view::npos; at = line.find("<<", at)) {
    at += 2;
    Heredoc heredoc;
    if (at < line.size() && line[at] == '-') {
      heredoc.strip_tabs = true;
      ++at;
    }
    const char quote = at < line.size() && (line[at] == '\'' || line[at] == '"') ? line[at] : '\0';
    at += quote != '\0' ? 1 : 0;
    const std::size_t begin = at;
    while (at < line.size() &&
           (std::isalnum(static_cast<unsigned char>(line[at])) != 0 || line[at] == '_')) {
      ++at;
    }
    if (at == begin || (quote != '\0' && (at >= line.size() || line[at] != quote))) {
      continue;
    }
    heredoc.word = line.substr(begin, at - begin);
    heredocs.push_back(heredoc);
  }
  return heredocs;
}

// RUN, COPY and ADD take heredocs; in other instructions "<<" is text.
bool takes_heredocs(std::string_view instruction) {
  std::string word;
  for (char c : instruction.substr(0, instruction.find_first_of(" \t"))) {
    word.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  return word == "RUN" || word == "COPY" || word == "ADD";
}

bool ends_heredoc(std::string_view line, const Heredoc& heredoc) {
  if (heredoc.strip_tabs) {
    line.remove_prefix(std::min(line.find_first_not_of('\t'), line.size()));
  }
  return line == heredoc.word;
}

// Reads a line at a time: what a line means depends on the lines before it (a heredoc body,
// an instruction continued).
class DockerfileLexer : public lex::Cursor<DockerfileLexer> {
 public:
  explicit DockerfileLexer(std::string_view text) : Cursor(text) {}

 private:
  friend Cursor;

  // Reads the line that starts at `pos`; returns where the next one starts.
  std::size_t step(std::size_t pos) {
    const std::size_t end = find_line_end(text_, pos);
    const std::string_view line = text_.substr(pos, end - pos);
    if (pending_index_ < pending_.size()) {
      if (ends_heredoc(line, pending_[pending_index_])) {
        ++pending_index_;
      }
    } else {
      std::size_t first = 0;
      while (first < line.size() && is_blank(line[first])) {
        ++first;
      }
      if (first < line.size() && line[first] == '#') {
        add_span(spans_, pos + first + 1, end);
      } else if (first < line.size()) {
        if (!continued_) {
          takes_heredoc_ = takes_heredocs(line.substr(first));
        }
        const std::size_t last = line.find_last_not_of(" \t");
        continued_ = line[last] == '\\';
        if (takes_heredoc_ && line.find("<<") != std::string_view::npos) {
          pending_ = heredocs_of(line);
          pending_index_ = 0;
          continued_ = continued_ && pending_.empty();
        }
      }
    }
    return skip_line_end(text_, end);
  }

  // The heredocs the last instruction opened, and how many of them have ended.
  std::vector<Heredoc> pending_;
  std::size_t pending_index_ = 0;
  // Whether the instruction goes on in the next line, and whether it takes heredocs.
  bool continued_ = false;
  bool takes_heredoc_ = false;
};

}  // namespace

// "#" starts a comment only at a line's start, blanks allowed before it; parser directives
// ("# syntax=...") are comments too, and so is a comment line inside a continued
// instruction. Elsewhere "#" is text. Heredoc bodies ("RUN <<EOF") are the script's, not
// comments.
std::vector<Span> dockerfile_spans(std::string_view text) {
  return DockerfileLexer(text).run();
}

}  // namespace tool
