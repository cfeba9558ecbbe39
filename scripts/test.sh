#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test: once in a normal build, once
# under AddressSanitizer and UndefinedBehaviorSanitizer, the threaded parts under
# ThreadSanitizer, once against the Windows build under Wine, then a short
# fuzzing run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
jobs="$(nproc)"

echo "== format"
# Every source and test file as the root .clang-format writes it.
find src tests \( -name '*.cpp' -o -name '*.hpp' \) -print0 | xargs -0 clang-format --dry-run -Werror

echo "== build and test"
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=Release
# Real Zabbix 7.0 and 6.0 servers on loopback for the import cases (tests/zabbix),
# named to this pass only (the sanitizer and Wine passes skip those cases), and
# stopped after it, or when this script ends early.
# As root, also the polling 6.0 server daemon with its own database and
# frontend, for the cases whose test hosts (network namespaces) are polled for
# real (scripts/zabbix-poller.sh); stopped first, with its test hosts.
trap 'bash scripts/zabbix-poller.sh stop || true; bash scripts/zabbix-servers.sh stop || true' EXIT
zabbix_out="$(bash scripts/zabbix-servers.sh start)"
mapfile -t zabbix_env <<<"$zabbix_out"
if [ "$(id -u)" -eq 0 ]; then
  poller_out="$(env "${zabbix_env[@]}" bash scripts/zabbix-poller.sh start)"
  mapfile -t -O "${#zabbix_env[@]}" zabbix_env <<<"$poller_out"
fi
# The polled cases mostly wait for the daemon's polls: they run one at a time
# beside the others (their own frontend and database, not the import cases'),
# their output after the rest.
polled='Polled'
env "${zabbix_env[@]}" ctest --test-dir build --output-on-failure -j1 -R "$polled" \
  >build/polled-tests.log 2>&1 &
polled_pid=$!
status=0
env "${zabbix_env[@]}" ctest --test-dir build --output-on-failure -j"$jobs" -E "$polled" || status=$?
polled_status=0
wait "$polled_pid" || polled_status=$?
echo "== the polled cases"
cat build/polled-tests.log
[ "$status" -eq 0 ] && [ "$polled_status" -eq 0 ] || exit 1
bash scripts/zabbix-poller.sh stop
bash scripts/zabbix-servers.sh stop
trap - EXIT

echo "== Debug build and test with sanitizers and the parser's development checks"
# -O1 without debug information keeps the sanitizer build quick on small machines;
# the parser's own checks (on by default only without optimisation) are asked for.
bash scripts/build.sh build-asan -DTARNWICK_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
  "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -DSIMDJSON_DEVELOPMENT_CHECKS=1"
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

echo "== ThreadSanitizer build of the threaded code and its tests"
# The program's threads (the writing thread of extract, the checkpoint's) run in
# the program, which the extraction tests drive, and in the extraction library's
# own tests and the checkpoint's: only those are built, and only their tests run (the discovered
# cases of test binaries left unbuilt stand as *_NOT_BUILT).
cmake -S . -B build-tsan -DTARNWICK_SANITIZE_THREAD=ON -DCMAKE_BUILD_TYPE=Debug \
  "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g" >/dev/null
cmake --build build-tsan --target tarnwick swis_service test_extract test_checkpoint -j"$jobs"
# The retry cases drive one query in the test process, with no thread of the
# program's, against the service shutting connections down at a rate a
# ThreadSanitizer-slowed service does not always keep up with: they run in the
# other passes. scripts/tsan.supp leaves out the test service's HTTP library.
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp" \
  ctest --test-dir build-tsan --output-on-failure -j"$jobs" -E '_NOT_BUILT$|^RetryFor'

echo "== Windows build (tarnwick.exe) and its tests under Wine"
# Reuses the Linux test drivers of the first build.
bash scripts/test-windows.sh build-win build

if [ -x fuzz/run.sh ]; then
  echo "== short fuzzing run"
  bash fuzz/run.sh short
fi
echo "all tests passed"
