#!/usr/bin/env bash
# Runs fuzz targets of the fuzz preset's build, one after the other, each for SECONDS.
#   tests/fuzz/run.sh SECONDS WORK_DIR [TARGET...]     (all targets when none is named)
# A target starts from its seed corpus, tests/fuzz/corpus/TARGET, which is only read; what
# it learns goes to WORK_DIR/TARGET, and an input that breaks a property is kept as
# WORK_DIR/TARGET-crash-... (add it to the seed corpus once it is fixed). Exits 1 when any
# target found something.
set -uo pipefail

if (($# < 2)); then
  echo "usage: $0 SECONDS WORK_DIR [TARGET...]" >&2
  exit 2
fi
seconds=$1
work=$2
shift 2
here="$(cd "$(dirname "$0")" && pwd)"
bin="$here/../../build-fuzz/fuzz"
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(json text_form command_line manifest cache
           scan_c_like scan_hash scan_markdown scan_python scan_tla lex
           json_text merge baseline results reqif lsp_session)
fi

dictionary_of() {
  case "$1" in
    scan_*) echo "$here/dict/scan.dict" ;;
    merge | baseline) echo "$here/dict/report.dict" ;;
    json_text) echo "$here/dict/json.dict" ;;
    text_form) ;;
    *) echo "$here/dict/$1.dict" ;;
  esac
}

failed=()
for target in "${targets[@]}"; do
  if [[ ! -x "$bin/${target}_fuzzer" ]]; then
    echo "no fuzz target \"$target\" in $bin; build it with: cmake --preset fuzz && cmake --build --preset fuzz" >&2
    exit 2
  fi
  mkdir -p "$work/$target"
  dictionary="$(dictionary_of "$target")"
  echo "== $target: ${seconds}s"
  if ! "$bin/${target}_fuzzer" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
      ${dictionary:+-dict="$dictionary"} -artifact_prefix="$work/$target-" \
      "$work/$target" "$here/corpus/$target"; then
    failed+=("$target")
  fi
done

if ((${#failed[@]} > 0)); then
  echo "fuzzing found something in: ${failed[*]} (inputs in $work)" >&2
  exit 1
fi
