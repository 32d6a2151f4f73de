#!/usr/bin/env bash
# Runs a command with a private user-mode PulseAudio: a null sink "speakers" (the default
# output; record it from "speakers.monitor") and a virtual microphone "microphone" (the
# default input) that plays whatever is played into the null sink "microphone_feed".
set -euo pipefail
runtime=$(mktemp -d)
trap 'kill "$pulse_pid" 2>/dev/null || true; wait "$pulse_pid" 2>/dev/null || true; rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR=$runtime HOME=$runtime PULSE_RUNTIME_PATH=$runtime/pulse
mkdir -p "$PULSE_RUNTIME_PATH"
cat > "$runtime/default.pa" <<PA
load-module module-native-protocol-unix socket=$runtime/pulse/native auth-anonymous=1
load-module module-null-sink sink_name=speakers rate=48000 channels=2
load-module module-null-sink sink_name=microphone_feed rate=48000 channels=1
load-module module-remap-source master=microphone_feed.monitor source_name=microphone channels=1
set-default-sink speakers
set-default-source microphone
PA
pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit=yes --use-pid-file=no --system=no --disable-shm=yes \
  -n --file="$runtime/default.pa" --log-target=stderr --log-level=error &
pulse_pid=$!
export PULSE_SERVER=unix:$runtime/pulse/native
for _ in $(seq 1 50); do
  pactl info >/dev/null 2>&1 && break
  sleep 0.1
done
"$@"
