#!/usr/bin/env bash
# Cold start of build/mirvane, signed out (an empty configuration), to its first rendered
# frame and to the first frame showing the sign-in view, and resident memory 3 s after
# start, under Xvfb (software Qt Quick renderer and OpenGL) and on the offscreen platform.
# Also the CPU time the program used up to the sign-in frame (all its threads, from
# /proc/PID/task/*/schedstat), which a loaded machine distorts far less than wall time.
# Prints "name: value unit" lines (medians over RUNS starts, default 5). Goal for the
# sign-in frame: under 400 ms.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# MIRVANE_PROGRAM measures another build of the program (for before and after).
program="${MIRVANE_PROGRAM:-$root/build/mirvane}"
runs="${RUNS:-5}"

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }

# CPU time of every thread of a process so far, in ms.
cpu_ms() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { if (NR) printf "%.1f", s / 1e6 }'; }

# One start: prints "<first frame ms> <sign-in frame ms> <rss kB> <cpu ms to the sign-in frame>".
measure_once() {
  local log pid start frame signin rss="" cpu
  log="$(mktemp)"
  start=$(date +%s%3N)
  # HOST_TRACE=0 leaves out the host's frame trace (only the sign-in frame is measured).
  MIRVANE_TRACE_STARTUP="${HOST_TRACE:-1}" QT_LOGGING_RULES="mirvane.startup.info=true" "$program" 2>"$log" &
  pid=$!
  for _ in $(seq 250); do
    grep -q 'sign-in first frame' "$log" && break
    sleep 0.02
  done
  cpu=$(cpu_ms "$pid")
  frame=$(awk '/^mirvane: first frame/ { print $4; exit }' "$log")
  signin=$(awk '/sign-in first frame/ { print $NF; exit }' "$log")
  sleep $(awk -v s="$start" -v n="$(date +%s%3N)" 'BEGIN { d = 3 - (n - s) / 1000; print (d > 0 ? d : 0) }')
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  rm -f "$log"
  [ -n "$signin" ] && [ -n "$rss" ] && echo "$([ -n "$frame" ] && echo $((frame - start)) || echo -) $((signin - start)) $rss $cpu"
}

# Runs the starts in the current environment and prints the two lines for label.
measure() {
  local label="$1" results
  results="$(for _ in $(seq "$runs"); do measure_once; done)"
  if [ -z "$results" ]; then
    echo "startup_${label}: failed" >&2
    return 1
  fi
  [ "${HOST_TRACE:-1}" = 1 ] && echo "startup_first_frame_${label}: $(cut -d' ' -f1 <<<"$results" | median) ms"
  echo "startup_signin_frame_${label}: $(cut -d' ' -f2 <<<"$results" | median) ms"
  echo "startup_rss_${label}: $(cut -d' ' -f3 <<<"$results" | median | awk '{ printf "%.1f", $1 / 1024 }') MB"
  echo "startup_cpu_to_signin_${label}: $(cut -d' ' -f4 <<<"$results" | median) ms"
}

if [ "${1:-}" = --measure ]; then
  measure "$2"
  exit $?
fi

if [ ! -x "$program" ]; then
  echo "build/mirvane is missing: build first" >&2
  exit 1
fi
config="$(mktemp -d)"
trap 'rm -rf "$config"' EXIT
export XDG_CONFIG_HOME="$config"
status=0
QT_QUICK_BACKEND=software "$root/tests/support/with-xvfb.sh" bash "$0" --measure xvfb_software || status=1
"$root/tests/support/with-xvfb.sh" bash "$0" --measure xvfb_opengl || status=1
QT_QPA_PLATFORM=offscreen bash "$0" --measure offscreen || status=1
exit $status
