#!/usr/bin/env bash
# Runs every benchmark and prints its numbers. Build first (scripts/bootstrap.sh).
# Each bench/*.bench.sh script and each build/bench/bench_* program prints "name: value unit" lines.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
status=0
for script in bench/*.bench.sh; do
  [ -e "$script" ] || continue
  echo "== $script"
  bash "$script" || status=1
done
for program in build/bench/bench_*; do
  [ -x "$program" ] || continue
  echo "== $program"
  "$program" || status=1
done
exit $status
