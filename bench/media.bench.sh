#!/usr/bin/env bash
# The local media server under load (bench/media/bench_media.mjs).
set -euo pipefail
cd "$(dirname "$0")/.."
node bench/media/bench_media.mjs
