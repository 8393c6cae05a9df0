#include "support/text.h"

#include "harness/text_form.h"

namespace support {

std::string text_form(std::string_view bytes) {
  return harness::text_form(bytes);
}

}  // namespace support
