#!/usr/bin/env bash
# The speed figures of quillmark and the suite, each a ratio to its yardstick in one run:
#
#   startup   quillmark check --json on a three-file project / the static stand-in
#   suite     the whole suite on 2 workers / suite_floor running the stand-in
#   scan100   check --json on a generated 100 MiB tree / rg -j2 / read_floor
#   scan1g    the same on a 1 GiB tree
#   lsp1g     quillmark lsp on the 1 GiB tree: first scan, edit to diagnostics, completion,
#             hover, memory (absolute figures; an editor's budget is the yardstick)
#   results   check --json --results on 100,000 test cases, by file and line and by name
#             alone / check --json without results
#   hierarchy check --json --no-cache on projects of 10,000, 30,000 and 100,000 requirements in
#             ten levels with ten tags each (1,000,000 at the largest): wall time and peak
#             memory of one run each, with the hierarchy and with the same manifest flat
#             (absolute figures: growth should be linear in both); and the same run in
#             process by hierarchy_bench, which sets the parents on the flat manifest itself
#   cache1g   on the 1 GiB tree: a warm re-check / rg -j2 / stat_floor; the same after editing
#             1% of the files; a cold run that writes the cache / --no-cache; the cache's size;
#             4 shards one after another and their merge / one run
#
#   tests/bench/run.sh FIGURE BUILD [BEFORE_BUILD] [TREES]
#
# BUILD is a release build holding quillmark, issues and the targets of tests/bench
# (cmake --preset release && cmake --build --preset release --target quillmark issues
# static_stand_in suite_floor read_floor stat_floor edit_files hierarchy_bench). BEFORE_BUILD, another build's
# quillmark and issues, runs in the same rounds, for a before-and-after. TREES (default: the system's temporary
# directory) keeps the generated trees between calls. RUNS=N sets the number of rounds.
# For a profile of one start: perf stat -r 200 BUILD/quillmark check --json (in the project).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
figure=${1:?figure: startup, suite, scan100, scan1g, html1g, lsp1g, results, hierarchy or cache1g}
build=$(cd "${2:?build directory}" && pwd)
before=${3:+$(cd "$3" && pwd)}
trees=${4:-${TMPDIR:-/tmp}}
runs=${RUNS:-21}
stand_in=$build/tests/bench/static_stand_in

compare() {
  python3 "$here/compare.py" --runs "$runs" "$@"
}

tree() {
  local size=$1 root=$trees/quillmark-bench-$1
  if [[ ! -f $root/quillmark.toml ]]; then
    python3 "$here/make_tree.py" "$root" "$size" >&2
  fi
  echo "$root"
}

scan() {
  local root
  root=$(tree "$1")
  command -v rg >/dev/null || sudo apt-get install -y ripgrep
  # Does the scan read exactly the tags placed in comments? A difference is printed, not fatal.
  python3 "$here/check_tree.py" "$build/quillmark" "$root" || true
  local pattern='\[(doc|impl|unit|int)->[A-Za-z0-9_.-]+\]'
  compare --yardsticks 2 --cwd "$root" "$build/quillmark check --json --no-cache" \
    ${before:+"$before/quillmark check --json --no-cache"} \
    "rg -j2 -n -c '$pattern' ." "$build/tests/bench/read_floor"
}

case $figure in
  startup)
    project=$(mktemp -d)
    mkdir -p "$project/src" "$project/docs"
    printf '[scan]\nroots = ["docs", "src"]\n\n[[requirements]]\nid = "REQ-A-001"\nrequired_stages = ["doc", "impl"]\n' \
      >"$project/quillmark.toml"
    printf '// [impl->REQ-A-001]\nfn main() {}\n' >"$project/src/main.rs"
    printf '"""Entry point."""\n# [impl->REQ-A-001]\n' >"$project/src/tool.py"
    printf '# Design\n\n<!-- [doc->REQ-A-001] -->\n' >"$project/docs/design.md"
    compare --cwd "$project" "$build/quillmark check --json" \
      ${before:+"$before/quillmark check --json"} "$stand_in check --json"
    # Where a start goes: page faults and peak memory of one run, and with perf the
    # task clock of many.
    for program in "$build/quillmark" ${before:+"$before/quillmark"} "$stand_in"; do
      echo "$program:"
      (cd "$project" && /usr/bin/time -v "$program" check --json 2>&1 >/dev/null |
        grep -E 'page faults|Maximum resident')
      if command -v perf >/dev/null; then
        (cd "$project" && perf stat -r 200 -e task-clock,page-faults "$program" check --json \
          2>&1 >/dev/null | grep -E 'task-clock|page-faults')
      fi
    done
    rm -rf "$project"
    ;;
  suite)
    # Both leave their scratch projects behind, as the suite does: in a directory of their
    # own, removed afterwards.
    scratch=$(mktemp -d)
    # Each build of the suite runs the quillmark of its own build.
    TMPDIR=$scratch compare "$build/issues --test-threads 2" \
      ${before:+"$before/issues --test-threads 2"} \
      "$build/tests/bench/suite_floor $stand_in check --json"
    rm -rf "$scratch"
    ;;
  scan100) scan 100 ;;
  scan1g) scan 1024 ;;
  html1g)
    # The HTML report of the 1 GiB tree: what writing it costs beside the JSON report, its
    # size, and how long it takes to open in headless Chromium.
    root=$(tree 1024)
    compare --cwd "$root" "$build/quillmark check --no-cache --format html" \
      "$build/quillmark check --no-cache --json"
    page=$(mktemp -d)/report.html
    (cd "$root" && "$build/quillmark" check --no-cache --format html --output "$page" || true)
    ls -l "$page"
    node "$here/page_load.mjs" "$page"
    rm -rf "$(dirname "$page")"
    ;;
  lsp1g)
    python3 "$here/lsp_bench.py" "$build/quillmark" "$(tree 1024)" "${RUNS:-100}"
    ;;
  results)
    # 100,000 test cases in 1,000 files, a tag in each; check exits 1 for the failed ones.
    root=$trees/quillmark-bench-results
    if [[ ! -f $root/gtest.xml ]]; then
      python3 "$here/make_results.py" "$root" 100000
    fi
    ls -l "$root/gtest.xml" "$root/names.xml"
    compare --cwd "$root" "$build/quillmark check --json --results gtest.xml" \
      "$build/quillmark check --json --results names.xml" \
      ${before:+"$before/quillmark check --json"} "$build/quillmark check --json"
    ;;
  hierarchy)
    # One run each, timed by the system: the largest takes seconds, and memory is the figure
    # that a second run would not change. The exit status tells a run that refused the
    # manifest (3) from one that traced it.
    measure() {
      (cd "$1" && /usr/bin/time -f '%e s wall, %M KiB peak, exit %x' "${@:2}" 2>&1 >/dev/null |
        tail -1)
    }
    for count in 10000 30000 100000; do
      deep=$trees/quillmark-bench-hierarchy-$count
      flat=$trees/quillmark-bench-flat-$count
      [[ -f $deep/quillmark.toml ]] || python3 "$here/make_hierarchy.py" "$deep" "$count"
      [[ -f $flat/quillmark.toml ]] || python3 "$here/make_hierarchy.py" "$flat" "$count" --flat
      echo "$count requirements, with the hierarchy: $(measure "$deep" "$build/quillmark" check --json --no-cache)"
      echo "$count requirements, flat:               $(measure "$flat" "$build/quillmark" check --json --no-cache)"
      "$build/tests/bench/hierarchy_bench" "$flat" "$flat/links.tsv"
      "$build/tests/bench/hierarchy_bench" "$flat"
    done
    ;;
  cache1g)
    root=$(tree 1024)
    q=$build/quillmark
    edit=$build/tests/bench/edit_files
    rg="rg -j2 -n -c '\\[(doc|impl|unit|int)->[A-Za-z0-9_.-]+\\]' ."
    work=$(mktemp -d)
    cache=$work/cache
    (cd "$root" && find . -type f -not -name quillmark.toml -size +0 >"$work/files")
    (cd "$root" && find . -mindepth 1 >"$work/paths")
    (cd "$root" && "$q" check --json --cache-dir "$cache" >/dev/null || true)
    echo "warm re-check of the unchanged tree / rg -j2 / a stat of every path (stat_floor):"
    compare --yardsticks 2 --cwd "$root" "$q check --json --cache-dir $cache" "bash -c \"$rg\"" \
      "$build/tests/bench/stat_floor $work/paths"
    echo "after editing 1% of the files (a new 1% each round; the yardstick runs the editor"
    echo "with nothing to edit, so both sides pay its start):"
    compare --cwd "$root" \
      "bash -c \"$edit $work/files 0.01 && $q check --json --cache-dir $cache\"" \
      "bash -c \"$edit $work/files 0 && $rg\""
    echo "cold, writing the cache / --no-cache:"
    compare --cwd "$root" "bash -c \"rm -rf $work/cold && $q check --json --cache-dir $work/cold\"" \
      "bash -c \"rm -rf $work/cold && $q check --json --no-cache\""
    echo "cache size / tree size (bytes):"
    du -sb "$cache" "$root"
    echo "4 shards one after another and their merge / one run:"
    shards=""
    for i in 1 2 3 4; do
      shards+="$q check --json --no-cache --shard $i/4 >$work/s$i.json; "
    done
    compare --cwd "$root" "bash -c \"$shards $q merge --json $work/s?.json\"" \
      "$q check --json --no-cache"
    rm -rf "$work"
    ;;
  *) echo "unknown figure: $figure" >&2; exit 2 ;;
esac
