/*
 * Prints a run's events through out_ as they arrive and keeps passed and failed results for the
 * closing sections. run_started comes first, because it sets the total that terse progress lines
 * show. Each ended case is printed, then counted or moved into a list, and run_finished prints
 * those lists and derives the verdict from the two failure lists. Two pieces of state link the
 * events: line_open_ marks a pretty line that waits for its result word, and column_ is nonzero
 * while a terse line holds marks. case_slow closes either kind before it prints its own line.
 */
#include "harness/console_report.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "harness/text_form.h"

namespace harness {

namespace {

// A terse progress line ends after this many marks, so that a reader of a long run
// sees progress line by line.
constexpr std::size_t kMarksPerLine = 87;

// Only a count of exactly one takes the singular, so an empty run reads "0 tests".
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
  // The reset code after the text keeps the colour from running into what is written next.
  return fmt::format("{}{}\x1b[0m", start, text);
}

}  // namespace

void ConsoleReport::run_started(std::size_t selected, std::optional<std::uint64_t> shuffle_seed) {
  selected_ = selected;
  const std::string seed =
      shuffle_seed ? fmt::format(" (shuffle seed: {})", *shuffle_seed) : std::string();
  out_.write(fmt::format("\nrunning {} {}{}\n", selected, noun(selected, "test", "tests"), seed));
}

void ConsoleReport::case_started(const Case& entry) {
  // When cases overlap, another result could land between the two halves of a line, so nothing is
  // written here and write_pretty_result later writes the line whole.
  if (style_.format == ReportFormat::kPretty && style_.serial) {
    out_.write(fmt::format("test {} ... ", entry.name));
    line_open_ = true;
  }
}

void ConsoleReport::case_slow(const Case& entry, std::chrono::seconds running_for) {
  if (line_open_) {
    // The announcement gets a line of its own; the case's line is written again in
    // full when it ends.
    out_.write("\n");
    line_open_ = false;
  }
  if (column_ != 0) {
    end_progress_line();
  }
  out_.write(fmt::format("test {} has been running for over {} seconds\n", entry.name,
                         running_for.count()));
}

// Printing must come before the switch, which moves the result into a list and leaves its strings
// unspecified. If a write throws, the case is not counted.
void ConsoleReport::case_finished(CaseResult result) {
  if (style_.format == ReportFormat::kPretty) {
    write_pretty_result(result);
  } else if (result.outcome == Outcome::kFailed) {
    write_terse_failure(result.name);
  } else {
    write_terse_mark(result.outcome == Outcome::kOk ? "." : "i", result.outcome);
  }
  switch (result.outcome) {
    case Outcome::kOk:
      ++passed_;
      successes_.push_back(std::move(result));
      break;
    case Outcome::kFailed:
      (result.time_limit_exceeded ? time_failures_ : failures_).push_back(std::move(result));
      break;
    case Outcome::kIgnored:
      // Ignored cases are only counted; no closing section names them.
      ++ignored_;
      break;
  }
}

void ConsoleReport::write_pretty_result(const CaseResult& result) {
  // The first half is left out when case_started has already written it and no slow notice has
  // closed that line since.
  std::string text = line_open_ ? std::string() : fmt::format("test {} ... ", result.name);
  text += paint(word_for(result.outcome), result.outcome, style_.color);
  if (result.time_limit_exceeded) {
    text += " (time limit exceeded)";
  }
  if (style_.report_time && result.outcome != Outcome::kIgnored) {
    text += time_span(result.duration);
  }
  line_open_ = false;
  out_.write(text + "\n");
}

std::string ConsoleReport::time_span(std::chrono::nanoseconds duration) const {
  // The duration becomes fractional seconds, rounded to milliseconds: 1,234,567,890 ns gives "
  // <1.235s>".
  const std::string span =
      fmt::format(" <{:.3f}s>", std::chrono::duration<double>(duration).count());
  if (!style_.color || duration < style_.thresholds.warn) {
    return span;
  }
  // Painted as a failure from the critical time on, as an ignored case (yellow) from
  // the warn time on.
  return paint(span, duration >= style_.thresholds.critical ? Outcome::kFailed : Outcome::kIgnored,
               true);
}

void ConsoleReport::write_terse_mark(std::string_view mark, Outcome outcome) {
  out_.write(paint(mark, outcome, style_.color));
  ++shown_;
  ++column_;
  // The full line is closed at once and column_ returns to 0, so a failure or slow notice that
  // follows does not write the count a second time.
  if (column_ == kMarksPerLine) {
    end_progress_line();
  }
}

// A failed case gets a line of its own, so that its name shows while the run goes
// on; the progress line before it ends with the count of results so far.
void ConsoleReport::write_terse_failure(std::string_view name) {
  if (column_ != 0) {
    end_progress_line();
  }
  // Raised after the progress line is closed, so that line's count leaves this failure out: after
  // three passes of ten it ends with " 3/10", the failure becomes the fourth result, and the next
  // mark the fifth.
  ++shown_;
  out_.write(fmt::format("{} --- {}\n", name, paint("FAILED", Outcome::kFailed, style_.color)));
}

void ConsoleReport::end_progress_line() {
  out_.write(fmt::format(" {}/{}\n", shown_, selected_));
  column_ = 0;
}

bool ConsoleReport::run_finished(std::size_t filtered_out, std::chrono::duration<double> elapsed) {
  // With show_output the successes section is written even when no case passed; the failure
  // sections appear only when they have entries.
  if (style_.show_output) {
    write_section("successes", successes_);
  }
  if (!failures_.empty()) {
    write_section("failures", failures_);
  }
  if (!time_failures_.empty()) {
    write_section("failures (time limit exceeded)", time_failures_);
  }
  const std::size_t failed = failures_.size() + time_failures_.size();
  const bool passed = failed == 0;
  const Outcome overall = passed ? Outcome::kOk : Outcome::kFailed;
  out_.write(fmt::format(
      "\ntest result: {}. {} passed; {} failed; {} ignored; 0 measured; {} filtered out; "
      "finished in {:.2f}s\n\n",
      paint(word_for(overall), overall, style_.color), passed_, failed, ignored_, filtered_out,
      elapsed.count()));
  return passed;
}

void ConsoleReport::write_section(std::string_view heading,
                                  const std::vector<CaseResult>& results) {
  std::string blocks;
  std::vector<std::string_view> names;
  for (const CaseResult& result : results) {
    names.push_back(result.name);
    if (!result.output.empty()) {
      // A tool's bytes reach the reader's terminal here: shown, never obeyed.
      blocks += fmt::format("---- {} stdout ----\n{}\n", result.name, terminal_form(result.output));
    }
  }
  // Only the names are sorted; the output blocks built above stay in the order the cases ended.
  std::ranges::sort(names);
  std::string text = fmt::format("\n{}:\n", heading);
  if (!blocks.empty()) {
    text += "\n" + blocks;
  }
  // The heading is written a second time to introduce the name list, even when no case left any
  // output.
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
  // Other formats get just the case lines, without the count.
  if (format == ReportFormat::kPretty) {
    text +=
        fmt::format("\n{} {}, 0 benchmarks\n", cases.size(), noun(cases.size(), "test", "tests"));
  }
  out.write(text);
}

}  // namespace harness
