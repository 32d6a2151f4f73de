#!/usr/bin/env bash
# Memory of build/mirvane at the sign-in view (signed out, empty configuration) against a
# minimal Qt Quick Controls window (build/bench/minimal_quick_window), both measured in this
# run under Xvfb with the software renderer, 3 s after their first frame. Unique set size
# (USS: private clean + private dirty pages, /proc/PID/smaps_rollup) is what the program
# itself costs; RSS also counts shared library pages. Medians over RUNS starts (default 3).
# USS moves with the rest of the machine: a library's pages count as private only while no
# other process maps them. Private dirty pages (heap, relocated data, stacks) do not, so they
# are printed too.
# Goal: the sign-in view's USS within 20 MB of the minimal window's.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${RUNS:-3}"
# MIRVANE_PROGRAM measures another build of the program (for before and after).
program="${MIRVANE_PROGRAM:-$root/build/mirvane}"

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }

# Starts a program, waits for the line `ready` on its stderr, then 3 s; prints "<uss kB> <rss kB> <dirty kB>".
measure_once() {
  local ready="$1"; shift
  local log pid uss rss
  log="$(mktemp)"
  "$@" 2>"$log" &
  pid=$!
  for _ in $(seq 500); do
    grep -q "$ready" "$log" && break
    sleep 0.02
  done
  sleep 3
  uss=$(awk '/^Private_(Clean|Dirty):/ { s += $2 } END { print s }' "/proc/$pid/smaps_rollup" 2>/dev/null)
  rss=$(awk '/^Rss:/ { print $2 }' "/proc/$pid/smaps_rollup" 2>/dev/null)
  dirty=$(awk '/^Private_Dirty:/ { print $2 }' "/proc/$pid/smaps_rollup" 2>/dev/null)
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  rm -f "$log"
  [ -n "$uss" ] && echo "$uss $rss $dirty"
}

measure() {
  local label="$1" ready="$2" results; shift 2
  results="$(for _ in $(seq "$runs"); do measure_once "$ready" "$@"; done)"
  [ -n "$results" ] || { echo "memory_${label}: failed" >&2; return 1; }
  echo "uss_${label}: $(cut -d' ' -f1 <<<"$results" | median | awk '{ printf "%.1f", $1 / 1024 }') MB"
  echo "rss_${label}: $(cut -d' ' -f2 <<<"$results" | median | awk '{ printf "%.1f", $1 / 1024 }') MB"
  echo "dirty_${label}: $(cut -d' ' -f3 <<<"$results" | median | awk '{ printf "%.1f", $1 / 1024 }') MB"
}

if [ "${1:-}" = --measure ]; then
  export QT_QUICK_BACKEND=software
  a="$(measure minimal_controls_window frame "$root/build/bench/minimal_quick_window")" || exit 1
  b="$(QT_LOGGING_RULES="mirvane.startup.info=true" measure signin_view 'sign-in first frame' "$program")" || exit 1
  echo "$a"; echo "$b"
  awk '/^uss_minimal/ { m = $2 } /^uss_signin/ { s = $2 } /^dirty_minimal/ { dm = $2 } /^dirty_signin/ { ds = $2 }
       END { printf "uss_signin_above_minimal: %.1f MB\ndirty_signin_above_minimal: %.1f MB\n", s - m, ds - dm }' <<<"$a
$b"
  exit 0
fi

for p in "$program" "$root/build/bench/minimal_quick_window"; do
  [ -x "$p" ] || { echo "$p is missing: build first" >&2; exit 1; }
done
config="$(mktemp -d)"
trap 'rm -rf "$config"' EXIT
export XDG_CONFIG_HOME="$config" XDG_DATA_HOME="$config"
"$root/tests/support/with-xvfb.sh" bash "$0" --measure
