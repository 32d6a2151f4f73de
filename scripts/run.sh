#!/usr/bin/env bash
# Installs, builds and starts Mirvane against the local development service with the demo
# data, signed in as the demo user "mira" (password: mirvane-demo).
# MIRVANE_DEV_PORT picks another port; MIRVANE_DEV_USER another demo user.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/bootstrap.sh

port="${MIRVANE_DEV_PORT:-5080}"
user="${MIRVANE_DEV_USER:-mira}"
state_dir="${XDG_STATE_HOME:-$HOME/.local/state}/mirvane-dev"
mkdir -p "$state_dir"

link_file="$state_dir/handoff-link"
: >"$link_file"
./build/mirvane-devservice --seed demo --data "$state_dir/state.json" --port "$port" \
  --print-handoff "$user" >"$link_file" 2>"$state_dir/service.log" &
service=$!
trap 'kill "$service" 2>/dev/null || true' EXIT

for _ in $(seq 1 100); do
  [ -s "$link_file" ] && break
  kill -0 "$service" 2>/dev/null || { echo "the development service did not start; see $state_dir/service.log" >&2; exit 1; }
  sleep 0.1
done
link="$(head -n 1 "$link_file")"
echo "development service on http://127.0.0.1:$port (log: $state_dir/service.log)"

export MIRVANE_SERVICE_URL="http://127.0.0.1:$port"
export MIRVANE_WEBSITE_URL="http://127.0.0.1:$port"
./build/mirvane "$link" "$@"
