/*
 * Recognizes elements by prefix and local name. The constructor reads the root's xmlns attributes
 * once into a set of prefixes, and reqif_name tests each element against it; is, child and
 * children all go through that test. A prefix bound only on a deeper element is therefore not
 * known here.
 */
#include "tool/interchange/reqif_names.h"

namespace tool {

namespace {

std::string_view prefix_of(std::string_view name) {
  const auto colon = name.find(':');
  return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

bool is_reqif_uri(std::string_view uri) {
  return uri == kReqifNamespace || uri == kOlderReqifNamespace;
}

}  // namespace

ReqifNames::ReqifNames(const pugi::xml_node& root) {
  const std::string_view own = prefix_of(root.name());
  prefixes_.emplace(own);
  for (const pugi::xml_attribute& attribute : root.attributes()) {
    const std::string_view name = attribute.name();
    if (name != "xmlns" && !name.starts_with("xmlns:")) {
      continue;
    }
    // "xmlns:" is six characters, so "xmlns:reqif" binds "reqif", while a plain "xmlns" binds the
    // empty prefix that unprefixed names carry.
    const std::string_view bound = name == "xmlns" ? "" : name.substr(6);
    const std::string_view uri = attribute.value();
    if (bound == own) {
      uri_ = uri;
    }
    if (is_reqif_uri(uri)) {
      prefixes_.emplace(bound);
    }
  }
  // An empty uri_ matches no branch and leaves kMissing, whether the root's prefix is unbound or
  // bound to "".
  if (uri_ == kReqifNamespace) {
    declared_ = ReqifNamespace::kCurrent;
  } else if (uri_ == kOlderReqifNamespace) {
    declared_ = ReqifNamespace::kOlder;
  } else if (!uri_.empty()) {
    declared_ = ReqifNamespace::kOther;
  }
}

std::string_view ReqifNames::local_name(const pugi::xml_node& node) {
  const std::string_view name = node.name();
  const auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// With the prefixes "" and "reqif" known, "reqif:VALUES" gives "VALUES" and "xhtml:div" gives "".
// The view points into the node's own name, so it must not outlive the pugixml document.
std::string_view ReqifNames::reqif_name(const pugi::xml_node& node) const {
  if (node.type() != pugi::node_element) {
    return {};
  }
  return prefixes_.contains(std::string(prefix_of(node.name()))) ? local_name(node)
                                                                 : std::string_view();
}

bool ReqifNames::is(const pugi::xml_node& node, std::string_view local) const {
  return reqif_name(node) == local;
}

pugi::xml_node ReqifNames::child(const pugi::xml_node& parent, std::string_view local) const {
  for (const pugi::xml_node& node : parent.children()) {
    if (is(node, local)) {
      return node;
    }
  }
  return {};
}

std::vector<pugi::xml_node> ReqifNames::children(const pugi::xml_node& parent,
                                                 std::string_view local) const {
  std::vector<pugi::xml_node> found;
  for (const pugi::xml_node& node : parent.children()) {
    if (is(node, local)) {
      found.push_back(node);
    }
  }
  return found;
}

std::vector<pugi::xml_node> ReqifNames::elements(const pugi::xml_node& parent) {
  std::vector<pugi::xml_node> found;
  for (const pugi::xml_node& node : parent.children()) {
    if (node.type() == pugi::node_element) {
      found.push_back(node);
    }
  }
  return found;
}

}  // namespace tool
