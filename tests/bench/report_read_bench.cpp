// Reading a large shard's report: the tool's reader, with its depth limit, beside the JSON
// library's own parse of the same text (the yardstick), and the whole merge of that shard.
// The report holds 2,000 requirements and 100,000 findings about files, each requirement
// with evidence in 20 files.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "tool/base/json_text.h"
#include "tool/merge/merge_shards.h"
#include "tool/report/version.h"

namespace {

// Generates one synthetic report and times three ways of consuming it. The text is built on first
// use and then shared, so all three benchmarks work on identical bytes and their throughput
// figures can be compared. Two of them parse it from memory, while the third first writes it to a
// scratch file and passes that path to the merge.
constexpr int kRequirements = 2000;
constexpr int kEvidencePerRequirement = 20;
constexpr int kFindings = 100000;

std::string shard_text() {
  nlohmann::json requirements = nlohmann::json::array();
  for (int r = 0; r < kRequirements; ++r) {
    nlohmann::json stages = nlohmann::json::object();
    for (const char* stage : {"doc", "impl", "unit", "int"}) {
      // Starts as an explicit array because a default JSON value is null, and the stages other
      // than impl stay empty.
      nlohmann::json evidence = nlohmann::json::array();
      if (std::string_view(stage) == "impl") {
        for (int e = 0; e < kEvidencePerRequirement; ++e) {
          evidence.push_back({{"path", fmt::format("src/d{}/f{}.c", e, r)}, {"line", e + 1}});
        }
      }
      stages[stage] = {{"required", std::string_view(stage) == "impl"}, {"evidence", evidence}};
    }
    requirements.push_back({{"id", fmt::format("REQ-A-{:05}", r)},
                            {"title", nullptr},
                            {"type", nullptr},
                            {"covered", true},
                            {"stages", stages}});
  }
  nlohmann::json findings = nlohmann::json::array();
  for (int f = 0; f < kFindings; ++f) {
    // The REQ-B ids never occur among the REQ-A requirements, which fits the code. Each finding
    // has its own path, spread over 100 directories: f = 12345 gives src/d45/f12345.c.
    findings.push_back({{"code", "unknown_requirement"},
                        {"requirementId", fmt::format("REQ-B-{}", f)},
                        {"stage", "impl"},
                        {"path", fmt::format("src/d{}/f{}.c", f % 100, f)},
                        {"line", 3},
                        {"column", 4},
                        {"message", fmt::format("tag [impl->REQ-B-{}] names an undeclared "
                                                "requirement",
                                                f)}});
  }
  nlohmann::json ids = nlohmann::json::array();
  for (const auto& requirement : requirements) {
    ids.push_back(requirement["id"]);
  }
  // Shard 1 of 1 is a complete set by itself, and the version is the same value MergeOneShard
  // passes to the merge.
  const nlohmann::json report = {{"requirements", requirements},
                                 {"findings", findings},
                                 {"skipped", nlohmann::json::array()},
                                 {"summary", {{"filesScanned", kFindings}}},
                                 {"filter",
                                  {{"groups", nlohmann::json::array()},
                                   {"ids", nlohmann::json::array()},
                                   {"type", nullptr},
                                   {"missing", nullptr},
                                   {"effectiveIds", ids}}},
                                 {"shard", {{"index", 1}, {"count", 1}}},
                                 {"version", tool::tool_version()}};
  return report.dump(2);
}

// The function-local static is initialized once, on the first call; later calls return the same
// string.
const std::string& text() {
  static const std::string kText = shard_text();
  return kText;
}

void LibraryParse(benchmark::State& state) {
  for (auto _ : state) {
    // DoNotOptimize keeps the unused result from being discarded; destroying the parsed value is
    // also part of each iteration.
    benchmark::DoNotOptimize(nlohmann::json::parse(text()));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text().size()));
}

void ParseJsonText(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(tool::parse_json_text(text()));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text().size()));
}

void MergeOneShard(benchmark::State& state) {
  // mkdtemp overwrites the six X characters in place, so this must be a mutable string; afterwards
  // it holds the real directory name.
  std::string directory =
      (std::filesystem::temp_directory_path() / "quillmark-bench-XXXXXX").string();
  if (::mkdtemp(directory.data()) == nullptr) {
    state.SkipWithError("cannot make a scratch directory");
    return;
  }
  const std::filesystem::path shard = std::filesystem::path(directory) / "1.json";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the loop uses it.
  std::ofstream(shard) << text();
  for (auto _ : state) {
    benchmark::DoNotOptimize(tool::merge_shards({shard}, tool::tool_version()));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text().size()));
  std::filesystem::remove_all(directory);
}

BENCHMARK(LibraryParse)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseJsonText)->Unit(benchmark::kMillisecond);
BENCHMARK(MergeOneShard)->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
