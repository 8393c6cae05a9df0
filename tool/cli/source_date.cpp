#include "tool/cli/source_date.h"

#include <charconv>
#include <cstdint>
#include <string_view>

#include <fmt/format.h>

#include "tool/manifest/errors.h"

namespace tool {

namespace {

// 9999-12-31 23:59:59 UTC: later years no longer fit the page's four digits.
constexpr std::int64_t kLastSecond = 253'402'300'799;

}  // namespace

std::optional<std::chrono::sys_seconds> source_date_epoch(const char* value) {
  if (value == nullptr || *value == '\0') {
    return std::nullopt;
  }
  const std::string_view text = value;
  std::int64_t seconds = 0;
  // from_chars alone takes a leading '-'; a count of seconds has digits only.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (text.front() == '-' || error != std::errc() || end != text.data() + text.size() ||
      seconds > kLastSecond) {
    throw InvalidArgument(fmt::format(
        "{} \"{}\" is not a count of seconds since 1970-01-01 UTC up to the year 9999, as in "
        "SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)",
        kSourceDateEpochVariable, text));
  }
  return std::chrono::sys_seconds(std::chrono::seconds(seconds));
}

}  // namespace tool
