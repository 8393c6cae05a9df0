#pragma once

#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tool {

// The namespace of ReqIF 1.2, and the one of the 2010 draft that older tools still write.
inline constexpr std::string_view kReqifNamespace =
    "http://www.omg.org/spec/ReqIF/20110401/reqif.xsd";
inline constexpr std::string_view kOlderReqifNamespace = "http://www.omg.org/spec/ReqIF/20101201";

// How the root element declares its namespace.
enum class ReqifNamespace { kCurrent, kOlder, kOther, kMissing };

// Tells ReqIF's elements by their local names, whatever prefix a file binds to ReqIF's
// namespace: the default one (most tools), "reqif:" besides it (DOORS), or both. pugixml
// knows no namespaces, so the bindings are read from the root, where every tool declares
// them; the root's own prefix is taken whatever it is bound to.
class ReqifNames {
 public:
  explicit ReqifNames(const pugi::xml_node& root);

  ReqifNamespace declared() const { return declared_; }

  // The URI the root's prefix is bound to; empty when none is.
  const std::string& uri() const { return uri_; }

  // The name after the prefix of any element: "div" for "xhtml:div".
  static std::string_view local_name(const pugi::xml_node& node);

  // Whether `node` is the ReqIF element `local`.
  bool is(const pugi::xml_node& node, std::string_view local) const;

  // The name after the prefix when `node` is a ReqIF element, else "".
  std::string_view reqif_name(const pugi::xml_node& node) const;

  // The first child that is the ReqIF element `local`, or an empty node.
  pugi::xml_node child(const pugi::xml_node& parent, std::string_view local) const;

  // The children that are the ReqIF element `local`, in order.
  std::vector<pugi::xml_node> children(const pugi::xml_node& parent, std::string_view local) const;

  // The element children of `parent`, ReqIF's or not, in order.
  static std::vector<pugi::xml_node> elements(const pugi::xml_node& parent);

 private:
  // A set: a root may bind any number of prefixes.
  std::unordered_set<std::string> prefixes_;
  ReqifNamespace declared_ = ReqifNamespace::kMissing;
  std::string uri_;
};

}  // namespace tool
