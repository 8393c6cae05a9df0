/*
 * Turns the callbacks of a run into JSON lines. Each callback collects its pairs as ready-made
 * text, joins them into one line and hands that to the writer at once. case_finished also counts
 * the outcomes, and run_finished draws its verdict and totals from those counts, so it has to come
 * after the last result. write_json_listing stands apart: it uses the same two helpers but no
 * report object and no counts.
 */
#include "harness/json_report.h"

#include <fmt/format.h>

#include "harness/json_text.h"

namespace harness {

namespace {

// A JSON event: the pairs of `members`, already written as `"key": value`, between
// "{ " and " }" on one line.
std::string event(const std::vector<std::string>& members) {
  // Doubled braces are fmt's escape for literal ones, so the members a and b come out as { a, b }
  // and a newline.
  return fmt::format("{{ {} }}\n", fmt::join(members, ", "));
}

// `json_value` goes in as it stands, so a string must arrive with its quotes, either from
// json_string or written into the literal; a bare word here would make the line invalid JSON.
std::string member(std::string_view key, std::string_view json_value) {
  return fmt::format("\"{}\": {}", key, json_value);
}

}  // namespace

void JsonReport::run_started(std::size_t selected, std::optional<std::uint64_t> shuffle_seed) {
  std::vector<std::string> members = {member("type", "\"suite\""), member("event", "\"started\""),
                                      member("test_count", std::to_string(selected))};
  // Tests whether there is a seed, not its value, so a seed of 0 is still written.
  if (shuffle_seed) {
    members.push_back(member("shuffle_seed", std::to_string(*shuffle_seed)));
  }
  out_.write(event(members));
}

void JsonReport::case_started(const Case& entry) {
  out_.write(event({member("type", "\"test\""), member("event", "\"started\""),
                    member("name", json_string(entry.name))}));
}

// The event is called "timeout", but it counts nothing and decides nothing; the outcome comes with
// case_finished.
void JsonReport::case_slow(const Case& entry, std::chrono::seconds /*running_for*/) {
  out_.write(event({member("type", "\"test\""), member("event", "\"timeout\""),
                    member("name", json_string(entry.name))}));
}

void JsonReport::case_finished(CaseResult result) {
  std::vector<std::string> members = {member("type", "\"test\""),
                                      member("name", json_string(result.name))};
  const std::string exec_time =
      member("exec_time", decimal_seconds(std::chrono::duration<double>(result.duration)));
  switch (result.outcome) {
    case Outcome::kOk:
      ++passed_;
      members.push_back(member("event", "\"ok\""));
      break;
    case Outcome::kFailed:
      ++failed_;
      members.push_back(member("event", "\"failed\""));
      break;
    case Outcome::kIgnored:
      ++ignored_;
      members.push_back(member("event", "\"ignored\""));
      // An ignored case leaves here, before a time or any output can be added.
      out_.write(event(members));
      return;
  }
  // By now the case is counted and has its event from the switch. The time is written even when
  // the style does not ask for it, and what the case printed is left out.
  if (result.time_limit_exceeded) {
    members.push_back(exec_time);
    members.push_back(member("reason", "\"time limit exceeded\""));
    out_.write(event(members));
    return;
  }
  if (style_.report_time) {
    members.push_back(exec_time);
  }
  // A failed case shows its output whatever the style says; empty output adds no "stdout" at all.
  const bool show = result.outcome == Outcome::kFailed || style_.show_output;
  if (show && !result.output.empty()) {
    members.push_back(member("stdout", json_string(result.output)));
  }
  out_.write(event(members));
}

bool JsonReport::run_finished(std::size_t filtered_out, std::chrono::duration<double> elapsed) {
  // A run without cases, or with ignored ones only, counts as passed.
  const bool passed = failed_ == 0;
  out_.write(
      event({member("type", "\"suite\""), member("event", passed ? "\"ok\"" : "\"failed\""),
             member("passed", std::to_string(passed_)), member("failed", std::to_string(failed_)),
             member("ignored", std::to_string(ignored_)), member("measured", "0"),
             member("filtered_out", std::to_string(filtered_out)),
             member("exec_time", decimal_seconds(elapsed))}));
  return passed;
}

void write_json_listing(Writer& out, std::span<const Case> cases) {
  std::string text = event({member("type", "\"suite\""), member("event", "\"discovery\"")});
  for (const Case& entry : cases) {
    const std::string line = std::to_string(entry.source.line);
    // The name is taken to lie on one line, so start and end line are equal; a name of 10 bytes at
    // column 6 ends at column 16.
    text +=
        event({member("type", "\"test\""), member("event", "\"discovered\""),
               member("name", json_string(entry.name)), member("ignore", "false"),
               member("ignore_message", "\"\""),
               member("source_path", json_string(entry.source.file)), member("start_line", line),
               member("start_col", std::to_string(entry.source.column)), member("end_line", line),
               member("end_col", std::to_string(entry.source.column + entry.name.size()))});
  }
  const std::string count = std::to_string(cases.size());
  text +=
      event({member("type", "\"suite\""), member("event", "\"completed\""), member("tests", count),
             member("benchmarks", "0"), member("total", count), member("ignored", "0")});
  out.write(text);
}

}  // namespace harness
