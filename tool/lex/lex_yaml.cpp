#include "tool/lex/lexers.h"

namespace tool {

std::vector<Span> yaml_spans(std::string_view text) {
  return hash_spans(text);
}

}  // namespace tool
