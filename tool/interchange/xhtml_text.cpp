#include "tool/interchange/xhtml_text.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "tool/interchange/reqif_names.h"

namespace tool {

namespace {

// The elements of XHTML 1.1 that ReqIF allows and that stand on lines of their own.
constexpr std::array<std::string_view, 24> kBlocks{
    "address", "blockquote", "caption", "dd",    "div",   "dl",    "dt", "h1",
    "h2",      "h3",         "h4",      "h5",    "h6",    "hr",    "li", "ol",
    "p",       "pre",        "table",   "tbody", "tfoot", "thead", "tr", "ul"};

bool is_block(std::string_view name) {
  return std::ranges::find(kBlocks, name) != kBlocks.end();
}

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Lines of text, blanks collapsed as they come.
class PlainText {
 public:
  void add(std::string_view text) {
    for (const char c : text) {
      if (is_blank(c)) {
        blank_ = !line_.empty();
        continue;
      }
      if (blank_) {
        line_ += ' ';
        blank_ = false;
      }
      line_ += c;
    }
  }

  // A blank between two table cells, so that their texts do not run together.
  void separate() { blank_ = !line_.empty(); }

  // A block's edge ends a line that holds text; a <br> ends the line whatever it holds.
  void end_line(bool always) {
    if (line_.empty() && !always) {
      return;
    }
    text_ += line_;
    text_ += '\n';
    line_.clear();
    blank_ = false;
  }

  std::string take() {
    end_line(false);
    const auto first = text_.find_first_not_of('\n');
    if (first == std::string::npos) {
      return {};
    }
    const auto last = text_.find_last_not_of('\n');
    return text_.substr(first, last - first + 1);
  }

 private:
  std::string text_;
  std::string line_;
  bool blank_ = false;
};

void enter(const pugi::xml_node& node, PlainText& text) {
  if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
    text.add(node.value());
    return;
  }
  const std::string_view name = ReqifNames::local_name(node);
  if (name == "br") {
    text.end_line(true);
  } else if (name == "td" || name == "th") {
    text.separate();
  } else if (is_block(name)) {
    text.end_line(false);
  }
}

void leave(const pugi::xml_node& node, PlainText& text) {
  const std::string_view name = ReqifNames::local_name(node);
  if (node.type() != pugi::node_element) {
    return;
  }
  if (name == "td" || name == "th") {
    text.separate();
  } else if (is_block(name)) {
    text.end_line(false);
  }
}

class StringWriter : public pugi::xml_writer {
 public:
  explicit StringWriter(std::string& out) : out_(out) {}

  void write(const void* data, size_t size) override {
    out_.append(static_cast<const char*>(data), size);
  }

 private:
  std::string& out_;
};

}  // namespace

std::string xhtml_plain_text(const pugi::xml_node& container) {
  PlainText text;
  // Down to the first child, else across to the next sibling, else up until one has a
  // sibling: the parser's links are the only stack.
  pugi::xml_node node = container.first_child();
  while (node) {
    enter(node, text);
    if (const pugi::xml_node child = node.first_child()) {
      node = child;
      continue;
    }
    while (node) {
      leave(node, text);
      if (const pugi::xml_node next = node.next_sibling()) {
        node = next;
        break;
      }
      node = node.parent();
      if (node == container) {
        node = pugi::xml_node();
      }
    }
  }
  return text.take();
}

std::string xhtml_fragment(const pugi::xml_node& container) {
  std::string fragment;
  StringWriter writer(fragment);
  for (const pugi::xml_node& child : container.children()) {
    child.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
  }
  // The blanks that indent the fragment in the file are no part of it.
  const auto first = fragment.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) {
    return {};
  }
  return fragment.substr(first, fragment.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace tool
