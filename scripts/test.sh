#!/usr/bin/env bash
# Installs what is missing, checks the format and the layers (and that the layer check can
# fail), builds the tests with the sanitizers and runs them all.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/check-format.sh"
/usr/bin/python3 "$root/scripts/check-layers.py"
/usr/bin/python3 "$root/scripts/check-layers-selftest.py"
bash "$root/scripts/build.sh" test
bash "$root/scripts/fuzz.sh" --check
export QT_QPA_PLATFORM=offscreen
# GCC 12's leak checker can take a stale dynamic-TLS range for a live one at exit (the embedded
# Firebird engine's threads leave such ranges) and crash its own scan after every test passed;
# without the __tls_get_addr hook it scans static TLS only.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:intercept_tls_get_addr=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The private test servers stop in their fixtures' cleanup tests, which an interrupted ctest
# skips: they are stopped here as well (stopping a stopped server does nothing).
stop_test_servers() {
  local name folder
  for name in firebird mariadb; do
    folder=$root/build/test/servers/$name
    if [ -f "$folder/state" ]; then bash "$root/scripts/$name-test-server.sh" stop "$folder" || true; fi
  done
}
trap stop_test_servers EXIT
cd "$root/build/test"
ctest --output-on-failure --parallel "${KV_JOBS:-$(nproc)}" "$@"
