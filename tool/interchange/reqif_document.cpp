/*
 * Looks up a kind's spelling in a shared table, and a value by linear search, the first of
 * duplicate names winning.
 */
#include "tool/interchange/reqif_document.h"

#include <algorithm>

namespace tool {

std::string_view reqif_kind_name(ReqifKind kind) {
  return name_in(kReqifKinds, kind, "STRING");
}

const ReqifValue* ReqifValues::named(std::string_view long_name) const {
  const auto found = std::ranges::find(values, long_name, &ReqifValue::long_name);
  return found == values.end() ? nullptr : &*found;
}

}  // namespace tool
