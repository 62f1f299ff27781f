#!/usr/bin/env bash
# Builds everything and runs the whole test suite: a normal pass, a pass under
# AddressSanitizer and UndefinedBehaviorSanitizer, a pass of the threaded
# tests under ThreadSanitizer, and a bounded fuzzing run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

JOBS=$(nproc)
FUZZ_SECONDS=${VL_FUZZ_SECONDS:-20}
status=0

# Each section says when it starts, in seconds since the script began.
section() { echo "== $1 (at ${SECONDS} s)"; }

# Line tables only (-g1): sanitizer reports still name file and line, and the
# four builds together stay within a small disk (full debug info took ~5 GB
# per build).
configure() { # dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "$@" >/dev/null
}
# A sanitizer build is removed once its pass is done, unless VL_KEEP_BUILDS=1.
drop_build() { [ "${VL_KEEP_BUILDS:-0}" = 1 ] || rm -rf "$1"; }

section "build (normal)"
configure build
cmake --build build -j "$JOBS"
section "tests (normal)"
ctest --test-dir build -j "$JOBS" --output-on-failure --timeout 300 || status=1

section "build (address and undefined-behaviour sanitizers)"
configure build-asan -DVL_SANITIZE=ON -DVL_BENCH=OFF
cmake --build build-asan -j "$JOBS"
section "tests (sanitizers)"
# LeakSanitizer's exit-time tracer crashes on a bogus dynamic-TLS range that
# this toolchain's __tls_get_addr tracking records once Mesa's driver is
# loaded ("Tracer caught signal 11", "DTLS ... at 0x887"): that tracking is
# off (intercept_tls_get_addr=0). Our code links statically, so its thread
# locals are in the static TLS block, which is still scanned. A test that
# still fails is run once more on its own, and only a second failure counts.
# tests/ubsan.supp says which report of a system library's is not ours.
asan_env=(env ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$PWD/tests/ubsan.supp")
"${asan_env[@]}" ctest --test-dir build-asan -j "$JOBS" --output-on-failure --timeout 600 ||
  "${asan_env[@]}" ctest --test-dir build-asan --rerun-failed --output-on-failure --timeout 600 || status=1
drop_build build-asan

# The tests labelled "threaded" (a folder sets VL_TEST_LABELS) run once more
# under ThreadSanitizer; any report fails its test. This build makes only
# those tests and what they link (vl_test leaves the others out).
section "build (thread sanitizer)"
configure build-tsan -DVL_TSAN=ON -DVL_BENCH=OFF
cmake --build build-tsan -j "$JOBS"
section "tests (thread sanitizer, label threaded)"
# Timing tests (real-time audio, lag bounds) can miss under this sanitizer's
# slowdown on a loaded machine: a failure is rerun once on its own; a race
# report comes back on the rerun, since it does not depend on the timing.
tsan_env=(env "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp")
"${tsan_env[@]}" ctest --test-dir build-tsan -L threaded -j "$JOBS" --output-on-failure --timeout 600 ||
  "${tsan_env[@]}" ctest --test-dir build-tsan --rerun-failed --output-on-failure --timeout 600 || status=1
drop_build build-tsan

if [ -d tests/fuzz ] && [ -f tests/fuzz/CMakeLists.txt ]; then
  section "fuzzers (clang, ${FUZZ_SECONDS}s each)"
  CC=clang CXX=clang++ configure build-fuzz -DVL_FUZZ=ON -DVL_BENCH=OFF
  cmake --build build-fuzz -j "$JOBS" --target vl_fuzzers
  # Each fuzzer runs on one core: FUZZ_PARALLEL of them at a time (memory:
  # each may take up to its RSS limit).
  FUZZ_PARALLEL=${VL_FUZZ_PARALLEL:-4}
  run_fuzzer() { # fuzzer path; leaves its log and an "ok" or "failed" status file
    local f=$1 name corpus seeds
    name=$(basename "$f")
    rm -f "build-fuzz/$name.status"
    corpus="build-fuzz/corpus/$name"; mkdir -p "$corpus"
    seeds="tests/fuzz/seeds/$name"
    local args=("$corpus"); [ -d "$seeds" ] && args+=("$seeds")
    if "$f" -max_total_time="$FUZZ_SECONDS" -rss_limit_mb=2048 -print_final_stats=0 "${args[@]}" \
         >"build-fuzz/$name.log" 2>&1; then
      echo ok >"build-fuzz/$name.status"
    else
      echo failed >"build-fuzz/$name.status"
    fi
  }
  fuzzers=()
  for f in build-fuzz/fuzzers/*; do
    [ -x "$f" ] || continue
    fuzzers+=("$f")
    while [ "$(jobs -rp | wc -l)" -ge "$FUZZ_PARALLEL" ]; do wait -n || true; done
    run_fuzzer "$f" &
  done
  wait || true
  fuzz_pass=0; fuzz_fail=0
  for f in "${fuzzers[@]}"; do
    name=$(basename "$f")
    if [ "$(cat "build-fuzz/$name.status" 2>/dev/null)" = ok ]; then
      echo "fuzz $name: ok"; fuzz_pass=$((fuzz_pass+1))
    else
      echo "fuzz $name: FAILED"; tail -40 "build-fuzz/$name.log"; fuzz_fail=$((fuzz_fail+1)); status=1
    fi
  done
  echo "fuzz: $fuzz_pass passed, $fuzz_fail failed"
  # The corpus and logs are small; the objects are not.
  [ "${VL_KEEP_BUILDS:-0}" = 1 ] || find build-fuzz -name '*.o' -delete
fi

section "done"
exit $status
