#!/usr/bin/env bash
# Installs, builds and starts Mirvane against the local development service with the demo
# data and its local media server (voice rooms), signed in as the demo user "mira"
# (password: mirvane-demo).
# MIRVANE_DEV_PORT picks another port; MIRVANE_DEV_USER another demo user;
# MIRVANE_DEV_SECOND_USER (for example deniz) starts a second client signed in as that user,
# with a profile of its own, so that two people can talk in the same voice channel;
# MIRVANE_MEDIA_PORT picks the media server's port (7880), MIRVANE_MEDIA_ADDRESS the address
# it offers for media (default: the first non-loopback interface; see devservice/README.md).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/bootstrap.sh

port="${MIRVANE_DEV_PORT:-5080}"
user="${MIRVANE_DEV_USER:-mira}"
second="${MIRVANE_DEV_SECOND_USER:-}"
media_port="${MIRVANE_MEDIA_PORT:-7880}"
state_dir="${XDG_STATE_HOME:-$HOME/.local/state}/mirvane-dev"
mkdir -p "$state_dir"

handoffs=(--print-handoff "$user")
[ -n "$second" ] && handoffs+=(--print-handoff "$second")
media=(--media "$media_port")
[ -n "${MIRVANE_MEDIA_ADDRESS:-}" ] && media+=(--media-address "$MIRVANE_MEDIA_ADDRESS")

link_file="$state_dir/handoff-link"
: >"$link_file"
./build/mirvane-devservice --seed demo --data "$state_dir/state.json" --port "$port" "${media[@]}" \
  "${handoffs[@]}" >"$link_file" 2>"$state_dir/service.log" &
service=$!
pids=("$service")
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT

want=1
[ -n "$second" ] && want=2
for _ in $(seq 1 300); do
  [ "$(grep -c '^mirvane://' "$link_file")" -ge "$want" ] && break
  kill -0 "$service" 2>/dev/null || { echo "the development service did not start; see $state_dir/service.log" >&2; exit 1; }
  sleep 0.1
done
link="$(sed -n 1p "$link_file")"
echo "development service on http://127.0.0.1:$port, media server on ws://127.0.0.1:$media_port (log: $state_dir/service.log)"

export MIRVANE_SERVICE_URL="http://127.0.0.1:$port"
export MIRVANE_WEBSITE_URL="http://127.0.0.1:$port"
if [ -n "$second" ]; then
  # Its own settings, data and link socket, so the link reaches this client and not the first.
  profile="$state_dir/second-client"
  mkdir -p "$profile/config" "$profile/data" "$profile/cache" "$profile/runtime"
  chmod 700 "$profile/runtime"
  # The session bus stays the same one even though the runtime folder moves.
  bus="${DBUS_SESSION_BUS_ADDRESS:-}"
  if [ -z "$bus" ] && [ -S "${XDG_RUNTIME_DIR:-/nonexistent}/bus" ]; then bus="unix:path=$XDG_RUNTIME_DIR/bus"; fi
  env ${bus:+DBUS_SESSION_BUS_ADDRESS="$bus"} XDG_CONFIG_HOME="$profile/config" XDG_DATA_HOME="$profile/data" XDG_CACHE_HOME="$profile/cache" \
    XDG_RUNTIME_DIR="$profile/runtime" ./build/mirvane "$(sed -n 2p "$link_file")" "$@" &
  pids+=("$!")
fi
./build/mirvane "$link" "$@"
