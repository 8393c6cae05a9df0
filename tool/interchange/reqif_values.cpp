/*
 * Turns the children of a VALUES element into ReqifValues. read_values hands each element to
 * read_value, which takes the kind from the element's name, looks up the definition and lets
 * read_the_value fill in the content. The definitions and enum_values maps of the shared
 * ReqifReading must be filled first, or every lookup ends in a warning. An element of unknown kind
 * is dropped, but a value whose definition is unknown is kept with an empty long name.
 */
#include <cctype>
#include <optional>

#include <fmt/format.h>

#include "tool/interchange/reqif_reading.h"
#include "tool/interchange/xhtml_text.h"

namespace tool {

namespace {

constexpr std::string_view kValuePrefix = "ATTRIBUTE-VALUE-";

// A range that runs past the end counts as no match, so callers can probe any position without
// checking the length first.
bool digits(std::string_view text, std::size_t from, std::size_t count) {
  if (from + count > text.size()) {
    return false;
  }
  for (std::size_t at = from; at < from + count; ++at) {
    // The cast matters: std::isdigit is undefined for a negative char, which a UTF-8 byte can be.
    if (std::isdigit(static_cast<unsigned char>(text[at])) == 0) {
      return false;
    }
  }
  return true;
}

bool is_at(std::string_view text, std::size_t at, char c) {
  return at < text.size() && text[at] == c;
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    text += text.empty() ? "" : ", ";
    text += name;
  }
  return text;
}

void read_enumeration(ReqifReading& reading, const pugi::xml_node& element, std::string_view owner,
                      ReqifValue& value) {
  // Without a VALUES child this is an empty node, which has no children: the loop is skipped and
  // the text stays empty, with no warning.
  const pugi::xml_node chosen = reading.names.child(element, "VALUES");
  for (const pugi::xml_node& ref : reading.names.children(chosen, "ENUM-VALUE-REF")) {
    const std::string identifier = ref.text().as_string();
    const auto found = reading.enum_values.find(identifier);
    if (found == reading.enum_values.end()) {
      reading.warn(ref, owner,
                   fmt::format("no enumeration value is identified as {:?}", identifier));
      continue;
    }
    value.enum_values.push_back(found->second->long_name);
  }
  value.text = joined(value.enum_values);
}

void read_the_value(ReqifReading& reading, const pugi::xml_node& element, std::string_view owner,
                    ReqifValue& value) {
  switch (value.kind) {
    // XHTML content sits in a THE-VALUE child element; the simple kinds below carry THE-VALUE as
    // an attribute.
    case ReqifKind::kXhtml: {
      const pugi::xml_node the_value = reading.names.child(element, "THE-VALUE");
      value.text = xhtml_plain_text(the_value);
      value.xhtml = xhtml_fragment(the_value);
      return;
    }
    case ReqifKind::kEnumeration:
      read_enumeration(reading, element, owner, value);
      return;
    case ReqifKind::kDate:
      // A missing attribute reads as "", which fails the date check and is warned about. A
      // malformed date stays in the text as written.
      value.text = element.attribute("THE-VALUE").as_string();
      if (!is_date_time(value.text)) {
        reading.warn(element, owner,
                     fmt::format("the date {:?} is not of the form 2012-04-07T01:51:37.112+02:00",
                                 value.text));
      }
      return;
    default:
      value.text = element.attribute("THE-VALUE").as_string();
      return;
  }
}

std::optional<ReqifValue> read_value(ReqifReading& reading, const pugi::xml_node& element,
                                     std::string_view owner) {
  const std::string_view name = reading.names.reqif_name(element);
  const std::optional<ReqifKind> kind = kind_after(name, kValuePrefix);
  if (!kind) {
    reading.warn(element, owner,
                 fmt::format("unknown attribute value {:?}", std::string_view(element.name())));
    return std::nullopt;
  }
  ReqifValue value;
  value.kind = *kind;
  // A missing DEFINITION yields "", which goes through the same lookup and warning as an unknown
  // identifier.
  value.definition = reading.reference_in(reading.names.child(element, "DEFINITION"));
  const auto found = reading.definitions.find(value.definition);
  if (found == reading.definitions.end()) {
    reading.warn(element, owner,
                 fmt::format("no attribute definition is identified as {:?}", value.definition));
  } else {
    value.long_name = found->second->long_name;
  }
  read_the_value(reading, element, owner, value);
  return value;
}

}  // namespace

std::string ReqifReading::reference_in(const pugi::xml_node& parent) const {
  // Takes the first element child whatever its name, skipping comments and whitespace, so one
  // function serves every kind of reference.
  for (const pugi::xml_node& child : parent.children()) {
    if (child.type() == pugi::node_element) {
      return child.text().as_string();
    }
  }
  return {};
}

bool is_date_time(std::string_view text) {
  // YYYY-MM-DDThh:mm:ss
  if (!(digits(text, 0, 4) && is_at(text, 4, '-') && digits(text, 5, 2) && is_at(text, 7, '-') &&
        digits(text, 8, 2) && is_at(text, 10, 'T') && digits(text, 11, 2) && is_at(text, 13, ':') &&
        digits(text, 14, 2) && is_at(text, 16, ':') && digits(text, 17, 2))) {
    return false;
  }
  // The fixed part fills positions 0 to 18. In 2012-04-07T01:51:37.112+02:00 the point is at 19,
  // the fraction moves `at` to 23, the zone's digits are at 24 and 27, and 23 + 6 equals the
  // length of 29, so nothing may follow the zone.
  std::size_t at = 19;
  if (is_at(text, at, '.')) {
    const std::size_t first = ++at;
    while (digits(text, at, 1)) {
      ++at;
    }
    // A point needs at least one digit after it: "01:51:37." is refused.
    if (at == first) {
      return false;
    }
  }
  if (at == text.size()) {
    return true;
  }
  if (text.substr(at) == "Z") {
    return true;
  }
  return (is_at(text, at, '+') || is_at(text, at, '-')) && digits(text, at + 1, 2) &&
         is_at(text, at + 3, ':') && digits(text, at + 4, 2) && at + 6 == text.size();
}

ReqifValues read_values(ReqifReading& reading, const pugi::xml_node& values,
                        std::string_view owner) {
  ReqifValues read;
  for (const pugi::xml_node& element : ReqifNames::elements(values)) {
    if (auto value = read_value(reading, element, owner)) {
      read.values.push_back(std::move(*value));
    }
  }
  return read;
}

}  // namespace tool
