#!/usr/bin/env bash
# Configures and builds one flavour: "release" (the program) or "test" (sanitised, with tests).
# Usage: scripts/build.sh release|test|bench   (KV_JOBS sets the parallel jobs, default: all cores)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
flavour=${1:-release}
case "$flavour" in
  release) dir=$root/build/release; opts=(-DCMAKE_BUILD_TYPE=Release -DKV_BUILD_TESTS=OFF -DKV_WERROR=OFF) ;;
  test)    dir=$root/build/test;    opts=(-DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON -DKV_BUILD_TESTS=ON -DKV_WERROR=ON) ;;
  bench)   dir=$root/build/bench;   opts=(-DCMAKE_BUILD_TYPE=Release -DKV_BUILD_TESTS=OFF -DKV_BUILD_BENCH=ON -DKV_WERROR=OFF) ;;
  *) echo "unknown flavour: $flavour" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$dir" -G Ninja "${opts[@]}" >/dev/null
cmake --build "$dir" --parallel "${KV_JOBS:-$(nproc)}"
