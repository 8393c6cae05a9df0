/*
 * Gathers a whole run in memory and writes it as one XML document at the end. run_started keeps
 * the number of selected cases and the wall-clock start, each case_finished appends one element to
 * `cases_`, and run_finished puts the totals in front of those elements. The totals stand in the
 * opening tags, which is why nothing can be written before the run is over.
 */
#include "harness/junit_report.h"

#include <ctime>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "harness/json_text.h"
#include "harness/xml_text.h"

namespace harness {

namespace {

std::string attribute(std::string_view text) {
  return xml_escaped(text, XmlPlace::kAttribute);
}

std::string content(std::string_view text) {
  return xml_escaped(text, XmlPlace::kContent);
}

// Without a newline, find gives npos and substr then takes the whole text.
std::string_view first_line(std::string_view text) {
  return text.substr(0, text.find('\n'));
}

// The inside of a failed case's <testcase>.
std::string failure_elements(const CaseResult& result) {
  // A case over its time limit gets a fixed message; its failure text and report are not used.
  std::string inside =
      result.time_limit_exceeded
          ? std::string(R"(<failure type="timeout" message="time limit exceeded"/>)")
          : fmt::format(R"(<failure type="assert" message="{}">{}</failure>)",
                        attribute(first_line(result.failure_text)), content(result.failure_report));
  if (const std::string_view printed = result.printed(); !printed.empty()) {
    inside += fmt::format("<system-out>{}</system-out>", content(printed));
  }
  return inside;
}

}  // namespace

void JunitReport::run_started(std::size_t selected, std::optional<std::uint64_t> /*shuffle_seed*/) {
  selected_ = selected;
  started_ = std::chrono::system_clock::now();
}

void JunitReport::case_finished(CaseResult result) {
  std::string inside;
  if (result.outcome == Outcome::kFailed) {
    ++failed_;
    inside = failure_elements(result);
  } else if (result.outcome == Outcome::kIgnored) {
    ++ignored_;
    inside = "<skipped/>";
  }
  // The tag is left open, without its closing bracket, so that the line below can end it either
  // way: "/>" for a case with nothing inside, as a passing one, or ">" with the content and an end
  // tag.
  const std::string opening = fmt::format(
      R"(<testcase classname="integration" name="{}" time="{}")", attribute(result.name),
      decimal_seconds(std::chrono::duration<double>(result.duration)));
  cases_ += inside.empty() ? opening + "/>" : fmt::format("{}>{}</testcase>", opening, inside);
}

bool JunitReport::run_finished(std::size_t /*filtered_out*/,
                               std::chrono::duration<double> elapsed) {
  // UTC, so the timestamp does not depend on the machine's time zone.
  const std::tm start = fmt::gmtime(std::chrono::system_clock::to_time_t(started_));
  // The numbered placeholders let the root and the suite share the same values. `tests` is the
  // number selected at the start, not a count of the elements. `cases_` goes in as an argument, so
  // braces in a case's output are not read as placeholders.
  out_.write(fmt::format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<testsuites tests=\"{1}\" failures=\"{0}\" errors=\"0\" disabled=\"{2}\" time=\"{3}\">"
      "<testsuite name=\"issues\" package=\"issues\" id=\"0\" errors=\"0\" "
      "failures=\"{0}\" tests=\"{1}\" skipped=\"{2}\" time=\"{3}\" "
      "timestamp=\"{4:%Y-%m-%dT%H:%M:%S}\">"
      "{5}<system-out/><system-err/></testsuite></testsuites>\n",
      failed_, selected_, ignored_, decimal_seconds(elapsed), start, cases_));
  return failed_ == 0;
}

}  // namespace harness
