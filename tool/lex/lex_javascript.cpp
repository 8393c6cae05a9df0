#include "tool/lex/lexers.h"

namespace tool {

std::vector<Span> javascript_spans(std::string_view text) {
  return c_like_spans(text);
}

}  // namespace tool
