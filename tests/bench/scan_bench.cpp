// Scans a generated tree of more than 100 MB: a mix of languages with few tags, as in a real
// project. Set QUILLMARK_BENCH_TREE to a directory to generate the tree there and keep it
// (to compare other tools on the same files); otherwise it lives in a temporary directory
// that is removed at the end.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "tool/manifest/manifest.h"
#include "tool/scan/scan.h"

namespace {

namespace fs = std::filesystem;

// 40 × 60 gives 2400 files of at least 45056 bytes each, so the tree holds a little over 108 MB.
// Changing any of these numbers makes new timings incomparable with earlier ones.
constexpr std::size_t kDirectories = 40;
constexpr std::size_t kFilesPerDirectory = 60;
constexpr std::size_t kFileBytes = 44 * 1024;
// One file in this many carries a tag.
constexpr std::size_t kTagEvery = 50;

// The views point at string literals, so copies stay valid. `lines` must not be empty, because
// file_text draws an index up to size() - 1, and `tag_line` is a format string with one
// placeholder for the tag number.
struct Language {
  std::string_view extension;
  std::vector<std::string_view> lines;
  std::string_view tag_line;
};

// Lines in each language's style, arrows and brackets included, so that the candidate check
// and the lexers meet what they meet in real code.
const std::vector<Language>& languages() {
  // Order matters: generate_tree picks a language by file number modulo the size of this list, so
  // inserting or moving an entry changes the whole tree. A Markdown fence is a single entry, so
  // its opening and closing marks stay together and no tag lands inside it.
  static const std::vector<Language> kLanguages = {
      {".rs",
       {"fn parse<'a>(input: &'a str) -> Result<Node, Error> {",
        "    let value = items[index].map(|x| x + 1); // adjust the index",
        "    match kind { Kind::A => 1, Kind::B => 2, _ => 0 }", "}", ""},
       "// [impl->REQ-BENCH-{}]"},
      {".c",
       {"static int walk(struct node* n) { return n->left ? walk(n->left) : 0; }",
        "/* keep the list sorted: see insert() */", "char buffer[256] = \"a -> b\";",
        "    for (int i = 0; i < count; ++i) { total += values[i]; }", ""},
       "/* [unit->REQ-BENCH-{}] */"},
      {".ts",
       {"export function route(req: Request): Response | undefined {",
        "  const handler = table[req.path] ?? ((r) => notFound(r)); // fallback",
        "  return handler?.call(this, req);", "}", ""},
       "// [int->REQ-BENCH-{}]"},
      {".py",
       {"def handle(self, event):", "    \"\"\"Route one event to its handler.\"\"\"",
        "    result = self.table[event.kind](event)  # may raise KeyError",
        "    return [x for x in result if x]", ""},
       "    # [unit->REQ-BENCH-{}]"},
      {".sh",
       {"for f in \"$@\"; do", "  [ -f \"$f\" ] && cp \"$f\" \"$dest/\" # copy regular files only",
        "done", "echo \"done: ${#files[@]} files\"", ""},
       "# [impl->REQ-BENCH-{}]"},
      {".md",
       {"## Design", "The parser reads tokens -> nodes -> a tree, see [the notes](notes.md).",
        "```\nlet x = a->b;\n```", ""},
       "<!-- [doc->REQ-BENCH-{}] -->"},
      {".yaml",
       {"jobs:", "  build:", "    runs-on: ubuntu-latest  # the default image",
        "    steps: [checkout, build, test]", ""},
       "# [int->REQ-BENCH-{}]"},
  };
  return kLanguages;
}

// Draws random lines until the text reaches kFileBytes, overshooting by less than one line, which
// the extra 256 bytes of reserve absorb. A `tag` of 0 means no tag. The generator is shared by
// reference, so each text depends on those made before it.
std::string file_text(const Language& language, std::mt19937& random, std::size_t tag) {
  std::string text;
  text.reserve(kFileBytes + 256);
  std::uniform_int_distribution<std::size_t> pick(0, language.lines.size() - 1);
  const std::size_t tag_at = kFileBytes / 2;
  bool tagged = tag == 0;
  while (text.size() < kFileBytes) {
    // The tag goes in at the first line boundary at or past byte 22528, and only once.
    if (!tagged && text.size() >= tag_at) {
      text += fmt::format(fmt::runtime(language.tag_line), tag);
      text += '\n';
      tagged = true;
    }
    text += language.lines[pick(random)];
    text += '\n';
  }
  return text;
}

// `files` and `bytes` count the generated sources but not quillmark.toml. `keep` stops main from
// deleting `root`.
struct Tree {
  fs::path root;
  bool keep = false;
  std::size_t files = 0;
  std::uint64_t bytes = 0;
};

Tree generate_tree() {
  Tree tree;
  if (const char* kept = std::getenv("QUILLMARK_BENCH_TREE")) {
    tree.root = kept;
    tree.keep = true;
  } else {
    // The process id keeps simultaneous runs out of each other's trees.
    tree.root = fs::temp_directory_path() / fmt::format("quillmark-bench-{}", ::getpid());
  }
  // A fixed seed lets repeated runs of the same build scan identical text.
  std::mt19937 random(42);
  const auto& all = languages();
  for (std::size_t d = 0; d < kDirectories; ++d) {
    // Spreads the directories five to each of eight parents: d = 13 becomes part05/m13.
    const fs::path directory =
        tree.root / fmt::format("part{:02}", d % 8) / fmt::format("m{:02}", d);
    fs::create_directories(directory);
    for (std::size_t f = 0; f < kFilesPerDirectory; ++f) {
      const std::size_t n = d * kFilesPerDirectory + f;
      const Language& language = all[n % all.size()];
      // The + 1 keeps file 0 from getting tag 0, which would mean untagged. Files 0, 50 and 100
      // get tags 1, 2 and 3, up to 48 for file 2350; as 50 and 7 share no factor, the tags rotate
      // through the languages.
      const std::size_t tag = n % kTagEvery == 0 ? n / kTagEvery + 1 : 0;
      const std::string text = file_text(language, random, tag);
      std::ofstream(directory / fmt::format("file{:03}{}", f, language.extension), std::ios::binary)
          .write(text.data(), static_cast<std::streamsize>(text.size()));
      ++tree.files;
      tree.bytes += text.size();
    }
  }
  std::ofstream(tree.root / "quillmark.toml") << "[[requirements]]\nid = \"REQ-BENCH-1\"\n"
                                                 "required_stages = [\"impl\"]\n";
  return tree;
}

Tree& bench_tree() {
  // Built on the first call and shared afterwards, since the library may call a benchmark function
  // several times while settling on an iteration count.
  static Tree tree = generate_tree();
  return tree;
}

// The whole scan as `check` runs it: walk, read, candidate check, lexing, on all cores.
void BM_ScanProject(benchmark::State& state) {
  const Tree& tree = bench_tree();
  const tool::Manifest manifest = tool::parse_manifest("");
  std::size_t files = 0;
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    const auto result = tool::scan_project(tree.root, manifest, {""});
    benchmark::DoNotOptimize(result.files.data());
    // Overwritten rather than summed, because every iteration scans the same tree.
    files = result.files_scanned;
    bytes = result.bytes_scanned;
  }
  // SetBytesProcessed wants the total over all iterations, hence the multiplication; the
  // invariant-rate counters below take the amount for one iteration and scale it themselves.
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(bytes) / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
  state.counters["files/s"] =
      benchmark::Counter(static_cast<double>(files), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

// Wall time is needed because the work is spread over threads, whose CPU time the main thread's
// clock would miss.
BENCHMARK(BM_ScanProject)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// One core on text already in memory. Without tags only the candidate check runs; with a
// tag in every file each file is lexed too.
void BM_ScanText(benchmark::State& state) {
  const bool tagged = state.range(0) != 0;
  // With stages of the project's own, whose words the search looks for too.
  const bool declared = state.range(1) != 0;
  std::mt19937 random(7);
  std::vector<std::pair<tool::Language, std::string>> texts;
  const auto manifest = tool::parse_manifest(
      declared ? "[stages]\nreview = {}\nmanual_check = { judged_by_results = true }\n" : "");
  for (const auto& language : languages()) {
    const std::string name = fmt::format("x{}", language.extension);
    texts.emplace_back(*manifest.extensions.language_for(name),
                       file_text(language, random, tagged ? 1 : 0));
  }
  std::uint64_t bytes = 0;
  for (const auto& [family, text] : texts) {
    bytes += text.size();
  }
  for (auto _ : state) {
    for (const auto& [family, text] : texts) {
      benchmark::DoNotOptimize(tool::scan_text(family, text, manifest.stages).tags.size());
    }
  }
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(bytes) / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_ScanText)->ArgNames({"tagged", "declared"})->ArgsProduct({{0, 1}, {0, 1}});

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Generates the tree before any benchmark starts, even when a filter selects only BM_ScanText.
  const Tree& tree = bench_tree();
  fmt::print("tree: {} files, {:.1f} MB in {}\n", tree.files, static_cast<double>(tree.bytes) / 1e6,
             tree.root.string());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Must come after the benchmarks, which read from the tree; a directory named by the user is
  // left in place.
  if (!tree.keep) {
    fs::remove_all(tree.root);
  }
  return 0;
}
