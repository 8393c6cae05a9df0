/*
 * Hands small case functions to run_cases and run_one_case and compares what comes back with what
 * the cases did. A Recorder stores the observer calls, and a test reads it once run_cases has
 * returned. Case functions take no arguments, so those that must act while a run is going on share
 * namespace-level state: the counters in overlap, and a recorder pointer that has to be set before
 * the run.
 */
#include "harness/run_cases.h"

#include <atomic>
#include <chrono>
#include <iostream>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "harness/capture.h"
#include "harness/check.h"
#include "harness/failure_notes.h"
#include "harness/fatal_error.h"
#include "harness/run_one_case.h"

namespace harness {
namespace {

using namespace std::chrono_literals;

// Records what the run loop reports.
class Recorder : public RunObserver {
 public:
  virtual ~Recorder() = default;

  // The vectors have no lock, so even a run on several threads must make its observer calls one at
  // a time.
  void case_started(const Case& entry) override { started.emplace_back(entry.name); }

  void case_slow(const Case& entry, std::chrono::seconds running_for) override {
    slow.push_back(fmt::format("{} after {}s", entry.name, running_for.count()));
    announced = true;
  }

  void case_finished(CaseResult result) override { finished.push_back(std::move(result)); }

  std::vector<std::string> started;
  std::vector<std::string> slow;
  std::vector<CaseResult> finished;
  // Atomic because the slow case polls it on its own thread while the announcement comes in on
  // another.
  std::atomic<bool> announced = false;
};

// Waits until `done` holds, for a long while at most: a case that waits in vain
// ends anyway and the test's own check then fails.
template <class Condition>
void wait_for(Condition done) {
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  while (!done() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(1ms);
  }
}

namespace overlap {

constexpr std::size_t kCases = 6;
constexpr std::size_t kThreads = 2;
std::atomic<std::size_t> started = 0;
std::atomic<std::size_t> running = 0;
std::atomic<std::size_t> most = 0;
std::mutex threads_mutex;
std::set<std::thread::id> threads;

// Stays until it has seen kThreads cases running at once, or until no case is left
// to start.
void meet() {
  {
    const std::lock_guard lock(threads_mutex);
    threads.insert(std::this_thread::get_id());
  }
  // Counted before the wait, so that the sixth case to start releases itself and any case left
  // without a partner; otherwise the last one would wait out the 30 s.
  ++started;
  const std::size_t now = ++running;
  std::size_t seen = most;
  // A failed exchange reloads `seen`, so the loop ends when the stored maximum is at least `now`.
  // If 2 is already stored, a case with `now` at 1 leaves it alone.
  while (now > seen && !most.compare_exchange_weak(seen, now)) {
  }
  // A partner may see 2, leave and bring the count back to 1 before this case looks. This case
  // then waits for the next start, or for the sixth.
  wait_for([] { return running >= kThreads || started == kCases; });
  const std::size_t peak = running;
  seen = most;
  while (peak > seen && !most.compare_exchange_weak(seen, peak)) {
  }
  --running;
}

}  // namespace overlap

TEST(RunCases, KeepsAtMostNCasesRunningOnAtMostNThreadsAndStartsTheNextWhenOneEnds) {
  const Case kCases[] = {{"a", overlap::meet}, {"b", overlap::meet}, {"c", overlap::meet},
                         {"d", overlap::meet}, {"e", overlap::meet}, {"f", overlap::meet}};
  Recorder recorder;
  run_cases(kCases, {.threads = overlap::kThreads, .capture = true}, recorder);
  EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d", "e", "f"}), recorder.started);
  EXPECT_EQ(overlap::kCases, recorder.finished.size());
  // Equality checks both sides: 3 would break the limit, and 1 would mean that no two cases
  // overlapped.
  EXPECT_EQ(overlap::kThreads, overlap::most.load());
  // The threads are reused: a thread per case would cost a start for each.
  EXPECT_LE(overlap::threads.size(), overlap::kThreads);
}

const SourceLocation kCheckPosition = SourceLocation::current();

void fails_a_check() {
  throw Failure{"expected 1, found 2", kCheckPosition};
}

void throws_runtime_error() {
  throw std::runtime_error("no such file");
}

// Not a std::exception, so there is no what() to report; the expected text names the type instead,
// to which the literal decays.
void throws_text() {
  throw "a bare text";
}

void passes() {}

TEST(RunCases, FailFastStartsNothingAfterTheFirstFailure) {
  const Case kCases[] = {{"passes", passes}, {"check", fails_a_check}, {"never", passes}};
  Recorder recorder;
  // One thread fixes the order: with two, `never` could start before `check` has failed.
  run_cases(kCases, {.threads = 1, .capture = true, .fail_fast = true}, recorder);
  EXPECT_EQ((std::vector<std::string>{"passes", "check"}), recorder.started);
  ASSERT_EQ(2u, recorder.finished.size());
  EXPECT_EQ(Outcome::kFailed, recorder.finished[1].outcome);
  EXPECT_EQ("expected 1, found 2", recorder.finished[1].failure_text);
}

TEST(RunCases, TimeLimitFailsOnlyCasesThatPassed) {
  const Case kCases[] = {{"check", fails_a_check}, {"passes", passes}, {"never", passes}};
  Recorder recorder;
  // With a limit of 0 ns the failed check is over time as well, yet its flag must stay false.
  // Stopping at that failure leaves one result.
  run_cases(kCases, {.threads = 1, .capture = true, .time_limit = 0ns, .fail_fast = true},
            recorder);
  ASSERT_EQ(1u, recorder.finished.size());
  EXPECT_FALSE(recorder.finished[0].time_limit_exceeded);

  Recorder timed;
  // Leaves out `check`, so both remaining cases pass by themselves and can fail just by the limit.
  run_cases(std::span(kCases).subspan(1), {.threads = 2, .capture = true, .time_limit = 0ns},
            timed);
  ASSERT_EQ(2u, timed.finished.size());
  for (const CaseResult& result : timed.finished) {
    EXPECT_EQ(Outcome::kFailed, result.outcome);
    EXPECT_TRUE(result.time_limit_exceeded);
  }
}

TEST(RunCases, FailureEndsOnlyItsOwnCase) {
  const Case kCases[] = {{"check", fails_a_check},
                         {"passes", passes},
                         {"runtime_error", throws_runtime_error},
                         {"text", throws_text}};
  Recorder recorder;
  run_cases(kCases, {.threads = 1, .capture = true}, recorder);
  ASSERT_EQ(4u, recorder.finished.size());
  EXPECT_TRUE(std::string_view(kCheckPosition.file_name()).starts_with("tests/harness/"));
  const std::string kOutputs[] = {
      fmt::format("thread 'check' failed at {}:{}:{}:\nexpected 1, found 2\n",
                  kCheckPosition.file_name(), kCheckPosition.line(), kCheckPosition.column()),
      "",
      "thread 'runtime_error' failed:\nno such file\n",
      "thread 'text' failed:\nan exception of type `char const*` escaped the case\n",
  };
  // Matches kCases index by index, which holds because one thread finishes the cases in the order
  // they start.
  const Outcome kOutcomes[] = {Outcome::kFailed, Outcome::kOk, Outcome::kFailed, Outcome::kFailed};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(recorder.finished[i].name);
    EXPECT_EQ(kCases[i].name, recorder.finished[i].name);
    EXPECT_EQ(kOutcomes[i], recorder.finished[i].outcome);
    EXPECT_EQ(kOutputs[i], recorder.finished[i].output);
  }
}

Recorder* g_slow_recorder = nullptr;

void waits_to_be_announced() {
  wait_for([] { return g_slow_recorder->announced.load(); });
}

TEST(RunCases, SlowCaseIsAnnouncedOnceAndKeepsRunning) {
  const Case kCases[] = {{"slow", waits_to_be_announced}};
  Recorder recorder;
  g_slow_recorder = &recorder;
  // The case ends when it is announced, about 1 s in, well before its own 30 s limit. Without an
  // announcement `slow` stays empty and the comparison fails.
  run_cases(kCases, {.threads = 4, .capture = true, .slow_after = 1s}, recorder);
  EXPECT_EQ(std::vector<std::string>{"slow after 1s"}, recorder.slow);
  ASSERT_EQ(1u, recorder.finished.size());
  EXPECT_EQ(Outcome::kOk, recorder.finished[0].outcome);
}

// Fails the first report of a finished case, as a closed pipe would.
class FailingRecorder final : public Recorder {
 public:
  void case_finished(CaseResult) override { throw FatalError{"io error when listing tests: x"}; }
};

TEST(RunCases, ReportErrorStopsStartingCasesAndWaitsForTheRunningOnes) {
  const Case kCases[] = {{"a", passes}, {"b", passes}, {"c", passes}};
  FailingRecorder recorder;
  // The error is raised on the first finish. With one thread `b` cannot have started by then, so
  // `a` is the single start.
  EXPECT_THROW(run_cases(kCases, {.threads = 1}, recorder), FatalError);
  EXPECT_EQ(std::vector<std::string>{"a"}, recorder.started);
}

void prints_its_name() {
  // Many short writes give the threads many chances to interleave, so text that strays into
  // another case is likely to show.
  for (int i = 0; i < 500; ++i) {
    std::cout << "one ";
    std::cerr << "two ";
    std::clog << "three ";
  }
}

TEST(Capture, EachCaseGetsWhatItsOwnThreadWrote) {
  const Case kCases[] = {{"x", prints_its_name}, {"y", prints_its_name}, {"z", prints_its_name}};
  Recorder recorder;
  {
    // Has to outlive the run: it swaps the stream buffers and puts the old ones back when it ends.
    const OutputRedirect redirect;
    run_cases(kCases, {.threads = 3, .capture = true}, recorder);
  }
  std::string expected;
  for (int i = 0; i < 500; ++i) {
    expected += "one two three ";
  }
  ASSERT_EQ(3u, recorder.finished.size());
  for (const CaseResult& result : recorder.finished) {
    SCOPED_TRACE(result.name);
    EXPECT_EQ(expected, result.output);
  }
}

void prints_then_fails() {
  std::cout << "out" << std::endl;
  std::cerr << "err\n";
  fail("stop", kCheckPosition);
}

TEST(Capture, FailureTextFollowsWhatTheCasePrinted) {
  const OutputRedirect redirect;
  const CaseResult result = run_one_case({"case", prints_then_fails}, true);
  EXPECT_EQ(Outcome::kFailed, result.outcome);
  EXPECT_EQ(fmt::format("out\nerr\nthread 'case' failed at {}:{}:{}:\nstop\n",
                        kCheckPosition.file_name(), kCheckPosition.line(), kCheckPosition.column()),
            result.output);
}

TEST(Capture, StreamsAreRestoredAfterTheRun) {
  std::streambuf* const before = std::cout.rdbuf();
  {
    const OutputRedirect redirect;
    EXPECT_NE(before, std::cout.rdbuf());
  }
  EXPECT_EQ(before, std::cout.rdbuf());
}

void notes_then_fails() {
  note_for_failures("workspace", "/tmp/w");
  note_for_failures("command", "cd '/tmp/w' && 'tool' old");
  // The same label again: this value replaces `old`, and the order of the labels stays.
  note_for_failures("command", "cd '/tmp/w' && 'tool' check");
  throw std::runtime_error("stop");
}

void fails_without_notes() {
  fail("stop");
}

// What a case noted ends each of its failures, whatever was thrown; the next case on
// the same thread starts without it.
TEST(RunOneCase, FailureEndsWithWhatTheCaseNoted) {
  const CaseResult noted = run_one_case({"noted", notes_then_fails}, true);
  EXPECT_EQ("stop\nworkspace: /tmp/w\n  command: cd '/tmp/w' && 'tool' check", noted.failure_text);
  EXPECT_TRUE(noted.failure_report.ends_with(noted.failure_text + "\n")) << noted.failure_report;
  // Called on the same thread right after the noted case, so a note left behind would show up
  // here.
  EXPECT_EQ("stop", run_one_case({"plain", fails_without_notes}, true).failure_text);
}

}  // namespace
}  // namespace harness
