#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build-fuzz/ and runs each for a bounded time, starting from its corpus in fuzz/corpus.
# A crash, a sanitizer report, a leak or a slow input fails the run; the input is kept in
# build-fuzz/crashes/<target>/ and printed in base64, to be added to the corpus once fixed.
#   scripts/fuzz.sh [seconds per target] [target ...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
# The compiler cache keys paths relative to the checkout, so any clone reuses what another built.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

seconds="${1:-${MIRVANE_FUZZ_SECONDS:-20}}"
shift || true
build="$root/build-fuzz"
log() { printf '[fuzz] %s\n' "$*"; }

if [ ! -f "$build/build.ninja" ]; then
  log "configuring (clang)"
  cmake -S . -B "$build" -G Ninja -DMIRVANE_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
fi
log "building"
if ! cmake --build "$build" --target mirvane_fuzzers -j2 >"$build/build.log" 2>&1; then
  grep -vE '^\[[0-9]+/[0-9]+\] ' "$build/build.log" | tail -80
  log "build failed (full log: $build/build.log)"
  exit 1
fi

targets=("$@")
if ((${#targets[@]} == 0)); then
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
symbolizer="$(command -v llvm-symbolizer || ls /usr/lib/llvm-*/bin/llvm-symbolizer 2>/dev/null | head -1 || true)"
[ -n "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH="$symbolizer"

failed=()
for target in "${targets[@]}"; do
  program="$build/fuzz/fuzz_$target"
  work="$build/corpus/$target"
  crashes="$build/crashes/$target"
  mkdir -p "$work" "$crashes"
  log "$target: ${seconds}s"
  # New inputs go to the work folder; the repository's corpus is only read.
  if "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -malloc_limit_mb=2560 \
      -seed=1 -max_len=4096 -print_final_stats=1 -artifact_prefix="$crashes/" \
      "$work" "fuzz/corpus/$target" >"$build/$target.log" 2>&1; then
    { grep -E '^stat::(number_of_executed_units|new_units_added)' "$build/$target.log" || true; } | tr '\n' ' '
    echo
  else
    failed+=("$target")
    grep -vE '^#[0-9]+|^INFO:|^stat::' "$build/$target.log" | tail -60
    for input in "$crashes"/*; do
      [ -f "$input" ] || continue
      log "$target: kept $input (base64 below)"
      head -c 4096 "$input" | base64 -w 0
      echo
    done
  fi
done

if ((${#failed[@]})); then
  log "failed: ${failed[*]}"
  exit 1
fi
log "all ${#targets[@]} targets ran ${seconds}s each without a finding"
