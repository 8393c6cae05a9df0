/*
 * Turns the events of a test run into console text, in a pretty style with a line per case or a
 * terse one with a mark per case. run_started has to come first, because the terse progress counts
 * are shown against the total it stores. Each finished case is written at once and then counted or
 * kept, and run_finished builds the closing sections and totals from what was kept. The pretty
 * style tracks whether a case's line is still open and the terse style tracks its column, so that
 * other text can begin on a fresh line.
 */
#include "harness/report.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

namespace harness {

namespace {

// A terse progress line ends after this many marks, so that a reader of a long run
// sees progress line by line.
constexpr std::size_t kMarksPerLine = 87;

// Only a count of exactly 1 takes the singular, so 0 gives "0 tests".
std::string_view noun(std::size_t count, std::string_view singular, std::string_view plural) {
  return count == 1 ? singular : plural;
}

std::string_view word_for(Outcome outcome) {
  switch (outcome) {
    case Outcome::kOk:
      return "ok";
    case Outcome::kFailed:
      return "FAILED";
    case Outcome::kIgnored:
      return "ignored";
  }
  return "";
}

std::string paint(std::string_view text, Outcome outcome, bool color) {
  if (!color) {
    return std::string(text);
  }
  constexpr std::string_view kGreen = "\x1b[32m";
  constexpr std::string_view kRed = "\x1b[31m";
  constexpr std::string_view kYellow = "\x1b[33m";
  const std::string_view start =
      outcome == Outcome::kOk ? kGreen : (outcome == Outcome::kFailed ? kRed : kYellow);
  return fmt::format("{}{}\x1b[0m", start, text);
}

}  // namespace

void Report::run_started(std::size_t selected) {
  selected_ = selected;
  out_.write(fmt::format("\nrunning {} {}\n", selected, noun(selected, "test", "tests")));
}

void Report::case_started(const Case& entry) {
  // Only a serial run leaves the line open for its result. With parallel cases another case's text
  // could land in between, so there the whole line is written when the case ends.
  if (style_.format == ReportFormat::kPretty && style_.serial) {
    out_.write(fmt::format("test {} ... ", entry.name));
    line_open_ = true;
  }
}

void Report::case_slow(const Case& entry, std::chrono::seconds running_for) {
  if (line_open_) {
    // The announcement gets a line of its own; the case's line is written again in
    // full when it ends.
    out_.write("\n");
    line_open_ = false;
  }
  // Only terse marks move the column, so this closes a partly filled row of marks; at column 0
  // there is nothing to close.
  if (column_ != 0) {
    end_progress_line();
  }
  out_.write(fmt::format("test {} has been running for over {} seconds\n", entry.name,
                         running_for.count()));
}

void Report::case_finished(CaseResult result) {
  if (style_.format == ReportFormat::kPretty) {
    write_pretty_result(result.name, result.outcome);
  } else if (result.outcome == Outcome::kFailed) {
    write_terse_failure(result.name);
  } else {
    write_terse_mark(result.outcome == Outcome::kOk ? "." : "i", result.outcome);
  }
  // Passed and failed results are kept whole for the closing sections, while an ignored one is
  // only counted. Failures need no counter, as the size of their list serves.
  switch (result.outcome) {
    case Outcome::kOk:
      ++passed_;
      successes_.push_back(std::move(result));
      break;
    case Outcome::kFailed:
      failures_.push_back(std::move(result));
      break;
    case Outcome::kIgnored:
      ++ignored_;
      break;
  }
}

void Report::write_pretty_result(std::string_view name, Outcome outcome) {
  // The name is left out only when case_started wrote it and no slow announcement has closed that
  // line since.
  std::string text = line_open_ ? std::string() : fmt::format("test {} ... ", name);
  text += paint(word_for(outcome), outcome, style_.color) + "\n";
  line_open_ = false;
  out_.write(text);
}

void Report::write_terse_mark(std::string_view mark, Outcome outcome) {
  out_.write(paint(mark, outcome, style_.color));
  ++shown_;
  ++column_;
  if (column_ == kMarksPerLine) {
    end_progress_line();
  }
}

// A failed case gets a line of its own, so that its name shows while the run goes
// on; the progress line before it ends with the count of results so far.
void Report::write_terse_failure(std::string_view name) {
  // With 3 marks shown out of 10, this ends their row with " 3/10"; the failure then counts as the
  // fourth result but takes up no column.
  if (column_ != 0) {
    end_progress_line();
  }
  ++shown_;
  out_.write(fmt::format("{} --- {}\n", name, paint("FAILED", Outcome::kFailed, style_.color)));
}

void Report::end_progress_line() {
  out_.write(fmt::format(" {}/{}\n", shown_, selected_));
  column_ = 0;
}

bool Report::run_finished(std::size_t filtered_out, std::chrono::duration<double> elapsed) {
  if (style_.show_output) {
    write_section("successes", successes_);
  }
  // Ignored cases do not keep a run from passing, and neither does a run of no cases.
  const bool passed = failures_.empty();
  if (!passed) {
    write_section("failures", failures_);
  }
  const Outcome overall = passed ? Outcome::kOk : Outcome::kFailed;
  // The leading newline also ends a row of terse marks that is still open.
  out_.write(fmt::format(
      "\ntest result: {}. {} passed; {} failed; {} ignored; 0 measured; {} filtered out; "
      "finished in {:.2f}s\n\n",
      paint(word_for(overall), overall, style_.color), passed_, failures_.size(), ignored_,
      filtered_out, elapsed.count()));
  return passed;
}

// Output blocks keep the order in which the cases ended, while the list of names is sorted. A case
// without output gets no block but is still listed, and if no case has output the heading appears
// twice in a row.
void Report::write_section(std::string_view heading, const std::vector<CaseResult>& results) {
  std::string blocks;
  std::vector<std::string_view> names;
  for (const CaseResult& result : results) {
    names.push_back(result.name);
    if (!result.output.empty()) {
      blocks += fmt::format("---- {} stdout ----\n{}\n", result.name, result.output);
    }
  }
  std::ranges::sort(names);
  std::string text = fmt::format("\n{}:\n", heading);
  if (!blocks.empty()) {
    text += "\n" + blocks;
  }
  text += fmt::format("\n{}:\n", heading);
  for (const std::string_view name : names) {
    text += fmt::format("    {}\n", name);
  }
  out_.write(text);
}

void write_listing(Writer& out, std::span<const Case> cases, ReportFormat format) {
  std::string text;
  for (const Case& entry : cases) {
    text += fmt::format("{}: test\n", entry.name);
  }
  // Only the pretty listing ends with totals, such as "2 tests, 0 benchmarks"; otherwise there are
  // just the case lines, and no text for an empty selection.
  if (format == ReportFormat::kPretty) {
    text +=
        fmt::format("\n{} {}, 0 benchmarks\n", cases.size(), noun(cases.size(), "test", "tests"));
  }
  out.write(text);
}

}  // namespace harness
