#!/usr/bin/env bash
# Installs, builds and runs every test. Used by CI through .ci/run.
#   scripts/test.sh [ctest arguments...]
#   scripts/test.sh --sanitize [ctest arguments...]
# --sanitize builds everything in Debug with AddressSanitizer and UndefinedBehaviorSanitizer
# in build-sanitize/ and runs the whole suite there (slow: run it before calling a change done).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
# The compiler cache keys paths relative to the checkout, so any clone reuses what another built.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

if [ "${1:-}" = --sanitize ]; then
  shift
  MIRVANE_BOOTSTRAP_PACKAGES_ONLY=1 bash scripts/bootstrap.sh
  dir=build-sanitize
  flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
  if [ ! -f "$dir/build.ninja" ]; then
    echo "[test] configuring $dir (Debug, address and undefined behaviour sanitizers)"
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMIRVANE_TEST_TIMEOUT_SCALE=6 \
      -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
      -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
      -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
      -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
  fi
  echo "[test] building $dir"
  if ! cmake --build "$dir" -j2 >"$dir/build.log" 2>&1; then
    grep -vE '^\[[0-9]+/[0-9]+\] ' "$dir/build.log" | tail -150
    echo "[test] build failed (full log: $dir/build.log)"
    exit 1
  fi
  # Leaks of the libraries we load (fontconfig, Mesa, D-Bus) are not ours to fix, nor is
  # libxkbcommon's strndup of an unterminated name (legal, but strict string checks flag it);
  # every other sanitizer report ends the test with a failure.
  export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
  cd "$dir"
  # Everything runs several times slower: the time limit grows with it.
  exec ctest --output-on-failure --timeout 1200 -j2 "$@"
fi

bash scripts/bootstrap.sh
cd build
# Tests that need a display, a D-Bus session or a secret service start their own (see tests/support).
ctest --output-on-failure --timeout 300 -j2 "$@"
# The fuzz targets for a bounded time each (clang build in build-fuzz/); skipped when only
# some tests were asked for.
if [ $# -eq 0 ] && [ "${MIRVANE_SKIP_FUZZ:-0}" != 1 ]; then
  cd "$root"
  bash scripts/fuzz.sh
fi
