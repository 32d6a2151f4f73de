#!/usr/bin/env bash
# Installs, builds and starts Mirvane.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/bootstrap.sh
exec ./build/mirvane "$@"
