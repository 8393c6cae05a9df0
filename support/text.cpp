#include "support/text.h"

#include "harness/text_form.h"

#include <fmt/format.h>

namespace support {
namespace {

// Enough to recognise what a tool printed, without flooding the report.
constexpr std::size_t kShownOutputLimit = 4096;

}  // namespace

std::string text_form(std::string_view bytes) {
  return harness::text_form(bytes);
}

std::string shown_form(std::string_view bytes) {
  if (bytes.size() <= kShownOutputLimit) {
    return text_form(bytes);
  }
  return fmt::format("{}... ({} more bytes)", text_form(bytes.substr(0, kShownOutputLimit)),
                     bytes.size() - kShownOutputLimit);
}

}  // namespace support
