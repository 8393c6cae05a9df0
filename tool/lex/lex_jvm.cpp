#include "tool/lex/lexers.h"

namespace tool {

std::vector<Span> java_spans(std::string_view text) {
  return c_like_spans(text);
}

std::vector<Span> kotlin_spans(std::string_view text) {
  return c_like_spans(text);
}

std::vector<Span> scala_spans(std::string_view text) {
  return c_like_spans(text);
}

std::vector<Span> groovy_spans(std::string_view text) {
  return c_like_spans(text);
}

}  // namespace tool
