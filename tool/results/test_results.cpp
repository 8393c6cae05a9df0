#include "tool/results/test_results.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <pugixml.hpp>

#include <fmt/format.h>

#include "tool/manifest/errors.h"

namespace tool {

namespace {

// XML's own entities and character references are decoded; parse_doctype is left out, so a
// DTD is skipped unread and an entity it declares is never expanded.
constexpr unsigned kParseOptions =
    pugi::parse_cdata | pugi::parse_escapes | pugi::parse_wconv_attribute | pugi::parse_eol;

// A message long enough to say what failed, short enough for one line of a report.
constexpr std::size_t kMessageLimit = 300;

std::size_t line_at(std::string_view text, std::ptrdiff_t offset) {
  const auto end = static_cast<std::size_t>(
      std::clamp<std::ptrdiff_t>(offset, 0, static_cast<std::ptrdiff_t>(text.size())));
  return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + end, '\n'));
}

[[noreturn]] void fail(std::string_view path, std::size_t line, std::string_view what) {
  throw InvalidArgument(fmt::format("{}:{}: cannot read the test results: {}", path, line, what));
}

// The message on one line: runners put the file and line, then the expression, on lines of
// their own.
std::string one_line(std::string_view text) {
  std::string line;
  bool blank = false;
  for (char c : text) {
    const bool space = c == '\n' || c == '\r' || c == '\t' || c == ' ';
    if (space) {
      blank = !line.empty();
      continue;
    }
    if (blank) {
      line += ' ';
      blank = false;
    }
    line += c;
    if (line.size() >= kMessageLimit) {
      // A blank and the character after it may have passed the limit together.
      line.resize(kMessageLimit);
      // Cut before a partly kept UTF-8 sequence.
      while (!line.empty() && (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80) {
        line.pop_back();
      }
      if (!line.empty() && static_cast<unsigned char>(line.back()) >= 0xC0) {
        line.pop_back();
      }
      line += "...";
      break;
    }
  }
  return line;
}

std::string message_of(const pugi::xml_node& node) {
  std::string_view message = node.attribute("message").as_string();
  if (message.empty()) {
    message = node.text().as_string();
  }
  return one_line(message);
}

std::optional<std::size_t> line_number(std::string_view digits) {
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  return value;
}

// GoogleTest says "notrun" with a result of "skipped" or "suppressed"; CTest says "notrun" or
// "disabled", and "fail" for a failure; a <failure>, <error> or <skipped> child says it for
// every runner.
void read_outcome(const pugi::xml_node& testcase, TestCase& test) {
  const std::string_view status = testcase.attribute("status").as_string();
  const std::string_view result = testcase.attribute("result").as_string();
  if (status == "notrun" || status == "disabled" || result == "skipped" || result == "suppressed") {
    test.outcome = TestOutcome::kSkipped;
  }
  if (status == "fail") {
    test.outcome = TestOutcome::kFailed;
  }
  for (const pugi::xml_node& child : testcase.children()) {
    const std::string_view name = child.name();
    if (name == "failure" || name == "error") {
      if (test.outcome != TestOutcome::kFailed || test.message.empty()) {
        test.message = message_of(child);
      }
      test.outcome = TestOutcome::kFailed;
      return;
    }
    if (name == "skipped") {
      test.outcome = TestOutcome::kSkipped;
      test.message = message_of(child);
    }
  }
}

// pytest writes its `line` counted from 0, every other runner from 1.
TestCase read_testcase(const pugi::xml_node& testcase, bool lines_from_zero) {
  TestCase test;
  test.name = testcase.attribute("name").as_string();
  test.classname = testcase.attribute("classname").as_string();
  test.file = testcase.attribute("file").as_string();
  if (const auto line = line_number(testcase.attribute("line").as_string())) {
    test.line = *line + (lines_from_zero ? 1 : 0);
  }
  read_outcome(testcase, test);
  return test;
}

// At least the <testcase> elements of `text`, for a list of them made once: grown by doubling,
// a list of millions would hold its old and its new copy at once, beside the document.
std::size_t testcase_tags(std::string_view text) {
  constexpr std::string_view kTag = "<testcase";
  std::size_t count = 0;
  for (auto at = text.find(kTag); at != std::string_view::npos; at = text.find(kTag, at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace

std::string_view test_outcome_name(TestOutcome outcome) {
  switch (outcome) {
    case TestOutcome::kPassed:
      return "passed";
    case TestOutcome::kFailed:
      return "failed";
    case TestOutcome::kSkipped:
      return "skipped";
  }
  return "unknown";
}

std::string TestCase::display_name() const {
  return classname.empty() || classname == name ? name : fmt::format("{}.{}", classname, name);
}

std::vector<TestCase> parse_results(std::string text, std::string_view path) {
  pugi::xml_document document;
  const pugi::xml_parse_result parsed =
      document.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
  if (!parsed) {
    fail(path, line_at(text, parsed.offset), fmt::format("invalid XML: {}", parsed.description()));
  }
  const pugi::xml_node root = document.document_element();
  const std::string_view root_name = root.name();
  if (root_name != "testsuites" && root_name != "testsuite") {
    fail(path, line_at(text, root.offset_debug()),
         fmt::format("the root element is <{}>, not the <testsuites> or <testsuite> of a JUnit "
                     "report",
                     root_name));
  }

  // Suites nest to any depth; a stack, not recursion, walks them.
  struct Suite {
    pugi::xml_node node;
    bool lines_from_zero;
  };

  std::vector<TestCase> tests;
  tests.reserve(testcase_tags(text));
  // The parser holds a copy of its own: the text goes before the test cases are made, so
  // that the two copies and the test cases are never all in memory at once. (Assigning an
  // empty string would keep the buffer.)
  std::string().swap(text);
  std::vector<Suite> suites{
      {root, root.attribute("name").as_string() == std::string_view("pytest")}};
  while (!suites.empty()) {
    const Suite suite = suites.back();
    suites.pop_back();
    std::vector<Suite> nested;
    for (const pugi::xml_node& child : suite.node.children()) {
      const std::string_view name = child.name();
      if (name == "testcase") {
        tests.push_back(read_testcase(child, suite.lines_from_zero));
      } else if (name == "testsuite") {
        nested.push_back({child, suite.lines_from_zero || child.attribute("name").as_string() ==
                                                              std::string_view("pytest")});
      }
    }
    // Nested suites in document order.
    suites.insert(suites.end(), nested.rbegin(), nested.rend());
  }
  return tests;
}

}  // namespace tool
