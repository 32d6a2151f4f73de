#!/usr/bin/env bash
# Installs everything the project needs from Debian and npm, then configures and builds.
# Safe to run again: each step does nothing when it is already done.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
# The compiler cache keys paths relative to the checkout, so any clone reuses what another built.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

log() { printf '[bootstrap] %s\n' "$*"; }

apt_packages=(
  build-essential cmake ninja-build pkg-config git ccache
  qt6-base-dev qt6-declarative-dev qt6-websockets-dev qt6-httpserver-dev
  qt6-multimedia-dev qt6-svg-dev qt6-tools-dev qt6-tools-dev-tools
  qcoro-qt6-dev qtkeychain-qt6-dev libicu-dev libsodium-dev
  protobuf-compiler libprotobuf-dev wabt libxcb1-dev libxcb-xkb-dev
  libxcb-shm0-dev libxcb-composite0-dev libyuv-dev
  qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-controls
  qml6-module-qtquick-templates qml6-module-qtquick-layouts qml6-module-qtquick-dialogs
  qml6-module-qtquick-shapes qml6-module-qtqml-workerscript qml6-module-qtmultimedia
  qml6-module-qttest qml6-module-qtqml qml6-module-qtqml-models
  qt6-qpa-plugins libqt6svg6 fonts-dejavu-core fonts-inter fonts-noto-color-emoji
  xvfb xauth imagemagick x11-utils xdotool openbox trayer
  dbus dbus-x11 gnome-keyring libsecret-1-0 libsecret-tools
  clang libclang-rt-14-dev llvm
  at-spi2-core python3-gi gir1.2-atspi-2.0
  pulseaudio pulseaudio-utils
  libpipewire-0.3-dev pipewire pipewire-bin libspa-0.2-modules
  patchelf librsvg2-bin
)

missing=()
for p in "${apt_packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# Node.js and npm come with the machine on some images; Debian's packages otherwise.
command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)
if ((${#missing[@]})); then
  log "installing ${#missing[@]} Debian packages"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# npm-provided pieces live in the project's own node_modules (pinned in package-lock.json).
if [ -f package.json ] && { [ ! -f node_modules/.bootstrap-done ] || [ package-lock.json -nt node_modules/.bootstrap-done ]; }; then
  log "installing npm packages"
  npm ci --no-audit --no-fund --loglevel=error >/dev/null
  touch node_modules/.bootstrap-done
fi

# MIRVANE_BOOTSTRAP_PACKAGES_ONLY=1: stop here (a caller configures its own build).
if [ "${MIRVANE_BOOTSTRAP_PACKAGES_ONLY:-0}" = 1 ]; then
  exit 0
fi

build_type="${MIRVANE_BUILD_TYPE:-Release}"
if [ ! -f build/build.ninja ]; then
  log "configuring ($build_type)"
  # A compiler cache keeps rebuilds from a clean clone short (CI and fresh work trees).
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$build_type" \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
fi
log "building"
if ! cmake --build build >build/build.log 2>&1; then
  grep -vE '^\[[0-9]+/[0-9]+\] ' build/build.log | tail -150
  log "build failed (full log: build/build.log)"
  exit 1
fi
