#include "tool/lex/lexers.h"

namespace tool {

std::vector<Span> css_spans(std::string_view text) {
  return c_like_spans(text);
}

}  // namespace tool
