/*
 * Reads the two switches of [review], each written as "optional" or "required", into flags of the
 * manifest. A key that is left out keeps the value the manifest already has.
 */
#include <array>
#include <string_view>

#include <fmt/format.h>

#include "tool/manifest/manifest_tables.h"

namespace tool {

namespace {

// "optional" or "required"; anything else is an error that names both.
bool read_required(const ManifestNodes& nodes, const toml::node& node, std::string_view key) {
  const std::string what = fmt::format("\"{}\" of [review]", key);
  const std::string& value = nodes.string_at(node, what);
  if (value != "optional" && value != "required") {
    nodes.fail(node.source(),
               fmt::format("{} is \"{}\"; write \"optional\" or \"required\"", what, value));
  }
  // Only the two accepted words get this far, so false means "optional".
  return value == "required";
}

}  // namespace

void read_review(const ManifestNodes& nodes, const toml::table& review, Manifest& manifest) {
  nodes.check_keys(review, {"stamps", "requirements"}, "[review]");
  // Set by the table itself: a [review] without keys turns reviews on too.
  manifest.uses_review = true;
  if (const toml::node* stamps = review.get("stamps")) {
    manifest.review.stamps_required = read_required(nodes, *stamps, "stamps");
  }
  if (const toml::node* requirements = review.get("requirements")) {
    manifest.review.reviews_required = read_required(nodes, *requirements, "requirements");
  }
}

}  // namespace tool
