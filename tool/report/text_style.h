#pragma once

#include <string>
#include <string_view>

namespace tool {

// The colours of the text report, as terminal escape sequences; with colour off, text
// passes unchanged, so that files and pipes get plain text.
class TextStyle {
 public:
  explicit TextStyle(bool color) : color_(color) {}

  std::string error(std::string_view text) const { return paint("1;31", text); }

  std::string warning(std::string_view text) const { return paint("1;35", text); }

  std::string good(std::string_view text) const { return paint("32", text); }

  std::string bad(std::string_view text) const { return paint("31", text); }

  std::string place(std::string_view text) const { return paint("1", text); }

  std::string note(std::string_view text) const { return paint("1;36", text); }

 private:
  std::string paint(std::string_view code, std::string_view text) const;

  bool color_;
};

}  // namespace tool
