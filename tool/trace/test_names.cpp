/*
 * Reduces the names that runners report for test cases to forms that can be compared with source
 * text, and reads GoogleTest definitions out of single lines of code. googletest_name and
 * googletest_definition meet on one key, "Suite.Name", so a reported test case matches a
 * definition when the two strings are equal. Names of other shapes go through source_name and
 * section_path, while class_name tries the GoogleTest reading before the dotted classname. No
 * state is kept between calls, and returned views point into the caller's text, which must outlive
 * them.
 */
#include "tool/trace/test_names.h"

#include <algorithm>
#include <array>

#include "tool/lex/lexing.h"

namespace tool {

namespace {

bool is_identifier(std::string_view text) {
  return !text.empty() && !lex::is_digit(text.front()) &&
         std::all_of(text.begin(), text.end(), lex::is_ascii_word_char);
}

bool is_number(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), lex::is_digit);
}

// Keeps empty parts: "a//b" gives "a", "" and "b", which section_path relies on to turn such a
// name down.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t begin = 0;;) {
    const std::size_t end = text.find(separator, begin);
    parts.push_back(text.substr(begin, end - begin));
    if (end == std::string_view::npos) {
      return parts;
    }
    begin = end + 1;
  }
}

// The macros that define a GoogleTest test case, their first two arguments its suite and name.
constexpr std::array<std::string_view, 6> kGoogleTestMacros = {
    "TEST", "TEST_F", "TEST_P", "TYPED_TEST", "TYPED_TEST_P", "GTEST_TEST"};

// May return text.size(), so callers check the bound before they index.
std::size_t skip_blanks(std::string_view text, std::size_t at) {
  while (at < text.size() && lex::is_blank(text[at])) {
    ++at;
  }
  return at;
}

std::string_view identifier_at(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && lex::is_ascii_word_char(text[end])) {
    ++end;
  }
  return text.substr(at, end - at);
}

}  // namespace

// "[Instance/]Suite[/Index].Name[/Param]" or "Suite.Name<Type>": an instance prefix and a typed
// suite's index are dropped from the suite, a parameter or a type from the name.
std::optional<GoogleTestName> googletest_name(const TestCase& test) {
  std::string_view name = test.name;
  std::string_view suite = test.classname;
  // CTest writes the whole name as both; GoogleTest's own XML splits it.
  if (name.find('.') != std::string_view::npos || suite.empty() || suite == name) {
    // The first dot splits, so a dot inside a parameter stays with the name and is cut off with it
    // below.
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) {
      return std::nullopt;
    }
    suite = name.substr(0, dot);
    name = name.substr(dot + 1);
  }
  for (auto slash = suite.rfind('/');
       slash != std::string_view::npos && is_number(suite.substr(slash + 1));
       slash = suite.rfind('/')) {
    suite = suite.substr(0, slash);
  }
  // Without a slash, rfind gives npos, and adding 1 wraps to 0: the whole suite stays.
  // "Small/Par/0" has become "Small/Par" by now and ends as "Par".
  suite = suite.substr(suite.rfind('/') + 1);
  name = name.substr(0, std::min(name.find('/'), name.find('<')));
  if (!is_identifier(suite) || !is_identifier(name)) {
    return std::nullopt;
  }
  return GoogleTestName{std::string(suite), std::string(name)};
}

std::optional<std::string> googletest_definition(std::string_view line) {
  for (std::size_t at = line.find("TEST"); at != std::string_view::npos;
       at = line.find("TEST", at + 1)) {
    // The match may lie inside a longer word, so back up to its start: "TYPED_TEST_P" is found at
    // 6 and read from 0, and "MY_TEST" is read whole and rejected.
    std::size_t start = at;
    while (start > 0 && lex::is_ascii_word_char(line[start - 1])) {
      --start;
    }
    const std::string_view macro = identifier_at(line, start);
    if (std::find(kGoogleTestMacros.begin(), kGoogleTestMacros.end(), macro) ==
        kGoogleTestMacros.end()) {
      continue;
    }
    std::size_t next = skip_blanks(line, start + macro.size());
    if (next >= line.size() || line[next] != '(') {
      continue;
    }
    next = skip_blanks(line, next + 1);
    const std::string_view suite = identifier_at(line, next);
    next = skip_blanks(line, next + suite.size());
    if (!is_identifier(suite) || next >= line.size() || line[next] != ',') {
      continue;
    }
    next = skip_blanks(line, next + 1);
    const std::string_view name = identifier_at(line, next);
    // An empty name fails here too, so "TEST(Suite," with its name on the next line gives nothing.
    if (is_identifier(name)) {
      return std::string(suite) + '.' + std::string(name);
    }
  }
  return std::nullopt;
}

std::string_view source_name(std::string_view name) {
  // A bracket at the very start cuts nothing, as the name left would be empty.
  const auto bracket = name.find('[');
  return bracket == std::string_view::npos || bracket == 0 ? name : name.substr(0, bracket);
}

std::vector<std::string_view> section_path(std::string_view name) {
  if (name.find('/') == std::string_view::npos) {
    return {};
  }
  auto parts = split(name, '/');
  const bool empty_part =
      std::any_of(parts.begin(), parts.end(), [](std::string_view part) { return part.empty(); });
  return empty_part ? std::vector<std::string_view>{} : parts;
}

std::string class_name(const TestCase& test) {
  if (const auto googletest = googletest_name(test)) {
    return googletest->suite;
  }
  // doctest's classname is the file's path.
  const std::string_view classname = test.classname;
  if (classname.find_first_of("/\\") != std::string_view::npos) {
    return {};
  }
  // "tests.test_ops.TestOps" gives "TestOps"; a classname without a dot is taken whole.
  const std::string_view last = classname.substr(classname.rfind('.') + 1);
  return is_identifier(last) ? std::string(last) : std::string();
}

}  // namespace tool
