#!/usr/bin/env bash
# Builds the fuzz targets (scripts/build.sh fuzz) and runs each on its corpus in fuzz/corpus/.
# Usage: scripts/fuzz.sh [seconds]   fuzz each target that long (default 60); new inputs go to
#                                    build/fuzz/found/<target>/, crashes to build/fuzz/artifacts/
#        scripts/fuzz.sh --check     a fixed number of inputs per target with a fixed seed, so the
#                                    run repeats exactly (the test command's short run)
# Exits non-zero when a target crashes, hangs or runs out of memory; the input that did it is
# written to build/fuzz/artifacts/. Keep it in the target's corpus once the fault is fixed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$root/build"
if ! bash "$root/scripts/build.sh" fuzz >"$root/build/fuzz-build.log" 2>&1; then
  tail -n 40 "$root/build/fuzz-build.log" >&2
  echo "Building the fuzz targets failed (log: build/fuzz-build.log)." >&2
  exit 1
fi

# Target, longest input, inputs of the short run (each about ten seconds).
targets=(
  "fuzz_inidocument 4096 4000"
  "fuzz_comminifile 4096 3000"
  "fuzz_textcodec 4096 7000"
  "fuzz_formatfloat 512 15000"
  "fuzz_pagefile 8192 7000"
  "fuzz_commmsg 4096 2500"
)

mode=${1:-60}
out=$root/build/fuzz
mkdir -p "$out/artifacts"
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
# The readers take file names, so every input is written to a file (and INI saves are synced):
# a memory-backed temporary folder makes that several times faster than a disk. The targets'
# folders and the short run's scratch corpora live in one folder removed on exit, also after a
# crash (a target that aborts cannot remove its own).
base=${TMPDIR:-/tmp}
if [ -d /dev/shm ] && [ -w /dev/shm ]; then base=/dev/shm; fi
work=$(mktemp -d "$base/kv-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work
failed=()
for entry in "${targets[@]}"; do
  read -r name maxLen runs <<<"$entry"
  common=(-max_len="$maxLen" -rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=10
          -artifact_prefix="$out/artifacts/$name-" -print_final_stats=0)
  if [ "$mode" = "--check" ]; then
    # New inputs go to a scratch folder, so the committed corpus stays as it is.
    scratch=$(mktemp -d)
    args=("${common[@]}" -runs="$runs" -seed=1 "$scratch" "$root/fuzz/corpus/$name")
  else
    mkdir -p "$out/found/$name"
    scratch=
    args=("${common[@]}" -max_total_time="$mode" "$out/found/$name" "$root/fuzz/corpus/$name")
  fi
  echo "== $name" >&2
  if ! "$out/fuzz/$name" "${args[@]}" 2>"$out/$name.log"; then
    tail -n 40 "$out/$name.log" >&2
    failed+=("$name")
  fi
  if [ -n "$scratch" ]; then rm -rf "$scratch"; fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzz targets failed: ${failed[*]} (inputs in $out/artifacts/)" >&2
  exit 1
fi
