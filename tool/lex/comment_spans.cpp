#include "tool/lex/comment_spans.h"

#include "tool/lex/lexers.h"
#include "tool/lex/lexing.h"

namespace tool {

std::vector<Span> comment_spans(Language language, std::string_view text) {
  switch (language) {
    case Language::kCLike:
      return c_like_spans(text);
    case Language::kHash:
      return hash_spans(text);
    case Language::kMarkdown:
      return markdown_spans(text);
    case Language::kPython:
      return python_spans(text);
    case Language::kTla:
      return tla_spans(text);
    case Language::kC:
      return c_spans(text);
    case Language::kRust:
      return rust_spans(text);
    case Language::kGo:
      return go_spans(text);
    case Language::kJava:
      return java_spans(text);
    case Language::kKotlin:
      return kotlin_spans(text);
    case Language::kScala:
      return scala_spans(text);
    case Language::kGroovy:
      return groovy_spans(text);
    case Language::kCSharp:
      return csharp_spans(text);
    case Language::kSwift:
      return swift_spans(text);
    case Language::kJavaScript:
      return javascript_spans(text);
    case Language::kDart:
      return dart_spans(text);
    case Language::kZig:
      return zig_spans(text);
    case Language::kD:
      return d_spans(text);
    case Language::kFSharp:
      return fsharp_spans(text);
    case Language::kCss:
      return css_spans(text);
    case Language::kPhp:
      return php_spans(text);
    case Language::kShell:
      return shell_spans(text);
    case Language::kFish:
      return fish_spans(text);
    case Language::kPowerShell:
      return powershell_spans(text);
    case Language::kPerl:
      return perl_spans(text);
    case Language::kRuby:
      return ruby_spans(text);
    case Language::kYaml:
      return yaml_spans(text);
    case Language::kToml:
      return toml_spans(text);
    case Language::kR:
      return r_spans(text);
    case Language::kJulia:
      return julia_spans(text);
    case Language::kElixir:
      return elixir_spans(text);
    case Language::kNim:
      return nim_spans(text);
    case Language::kTcl:
      return tcl_spans(text);
    case Language::kCMake:
      return cmake_spans(text);
    case Language::kTerraform:
      return terraform_spans(text);
    case Language::kNix:
      return nix_spans(text);
    case Language::kMake:
      return make_spans(text);
    case Language::kDockerfile:
      return dockerfile_spans(text);
  }
  return {};
}

namespace lexing {

std::size_t find_line_end(std::string_view text, std::size_t pos) {
  while (pos < text.size() && !is_line_end(text[pos])) {
    ++pos;
  }
  return pos;
}

std::size_t skip_line_end(std::string_view text, std::size_t pos) {
  if (pos < text.size() && text[pos] == '\r') {
    ++pos;
    if (pos < text.size() && text[pos] == '\n') {
      ++pos;
    }
    return pos;
  }
  return pos < text.size() && text[pos] == '\n' ? pos + 1 : pos;
}

Literal read_literal(std::string_view text, std::size_t body, std::string_view close, bool one_line,
                     char escape) {
  std::size_t pos = body;
  while (pos < text.size()) {
    const char c = text[pos];
    if (escape != 0 && c == escape) {
      pos = pos + 1 < text.size() && is_line_end(text[pos + 1]) ? skip_line_end(text, pos + 1)
                                                                : pos + 2;
      continue;
    }
    if (one_line && is_line_end(c)) {
      return {pos, pos};
    }
    if ((close.empty() || c == close.front()) && text.compare(pos, close.size(), close) == 0) {
      return {pos, pos + close.size()};
    }
    ++pos;
  }
  return {text.size(), text.size()};
}

std::size_t line_comment(std::vector<Span>& spans, std::string_view text, std::size_t body) {
  const std::size_t end = find_line_end(text, body);
  add_span(spans, body, end);
  return end;
}

std::size_t block_comment(std::vector<Span>& spans, std::string_view text, std::size_t body,
                          std::string_view close) {
  const Literal comment = read_literal(text, body, close, false, 0);
  add_span(spans, body, comment.body_end);
  return comment.next;
}

void add_span(std::vector<Span>& spans, std::size_t begin, std::size_t end) {
  if (begin >= end) {
    return;
  }
  if (!spans.empty() && spans.back().end == begin) {
    spans.back().end = end;
    return;
  }
  spans.push_back({begin, end});
}

}  // namespace lexing

}  // namespace tool
