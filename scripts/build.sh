#!/usr/bin/env bash
# Configures and builds one flavour: "release" (the program), "test" (sanitised, with tests),
# "bench" or "fuzz" (the libFuzzer targets, built with clang).
# Usage: scripts/build.sh release|test|bench|fuzz   (KV_JOBS sets the parallel jobs, default: all cores)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
flavour=${1:-release}
case "$flavour" in
  release) dir=$root/build/release; opts=(-DCMAKE_BUILD_TYPE=Release -DKV_BUILD_TESTS=OFF -DKV_WERROR=OFF) ;;
  test)    dir=$root/build/test;    opts=(-DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON -DKV_BUILD_TESTS=ON -DKV_WERROR=ON) ;;
  bench)   dir=$root/build/bench;   opts=(-DCMAKE_BUILD_TYPE=Release -DKV_BUILD_TESTS=OFF -DKV_BUILD_BENCH=ON -DKV_WERROR=OFF) ;;
  fuzz)    dir=$root/build/fuzz;    opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 -DKV_WERROR=OFF
                                          -DKV_BUILD_TESTS=OFF -DKV_BUILD_FUZZ=ON) ;;
  *) echo "unknown flavour: $flavour" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$dir" -G Ninja "${opts[@]}" >/dev/null
cmake --build "$dir" --parallel "${KV_JOBS:-$(nproc)}"
