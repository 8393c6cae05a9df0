#!/usr/bin/env bash
# The short fuzz run for CI: builds the fuzz preset and runs every target for a few
# seconds (FUZZ_SMOKE_SECONDS, default 5) from its seed corpus, so each seed, the old
# crashes among them, is run again. Nothing is written into the repository; the
# working corpus goes to a temporary directory, removed unless something was found.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset fuzz
cmake --build --preset fuzz
work="$(mktemp -d)"
if ! tests/fuzz/run.sh "${FUZZ_SMOKE_SECONDS:-5}" "$work"; then
  echo "the inputs are kept in $work" >&2
  exit 1
fi
rm -rf "$work"
