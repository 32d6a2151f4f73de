#!/usr/bin/env bash
# Installs, builds and runs every test. Used by CI through .ci/run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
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
