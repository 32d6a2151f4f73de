#!/usr/bin/env bash
# Runs the packaged program with the system's Qt hidden, to show that the tarball carries
# everything Qt-related it needs. Inside a private mount namespace every system copy of the Qt
# packages (libraries, plugins, QML modules, QCoro, QtKeychain) is covered by an empty file or
# folder; the program then starts on a virtual display and must load its session with its own
# copies: every library it maps that the package carries must be the package's copy.
#   scripts/check-package.sh build/package/mirvane-<version>-linux-x86_64.tar.gz
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tarball="$(realpath "$1")"
work="$(mktemp -d /tmp/mirvane-package-check.XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/app"
tar -xzf "$tarball" -C "$work/app"

cat > "$work/inside.sh" <<'EOF'
#!/usr/bin/env bash
set -euo pipefail
libdir=/usr/lib/x86_64-linux-gnu
mount -t tmpfs none "$libdir/qt6"
hidden=0
for lib in "$libdir"/libQt6* "$libdir"/libqcoro* "$libdir"/libqt6keychain*; do
  [ -f "$lib" ] && [ ! -L "$lib" ] || continue
  mount --bind /dev/null "$lib"
  hidden=$((hidden + 1))
done
echo "[check] hid $hidden system libraries and $libdir/qt6"
# The program must not be able to load the system's Qt even by accident.
if ldd /usr/bin/qtpaths6 2>/dev/null | grep -q 'libQt6Core.so.6 => /usr'; then
  if /usr/bin/qtpaths6 --version >/dev/null 2>&1; then echo "[check] system Qt still loads" >&2; exit 1; fi
fi
export MIRVANE_TRACE_STAGES=1 QT_QUICK_BACKEND=software
exec "$ROOT/tests/support/with-xvfb.sh" "$ROOT/tests/support/with-keyring.sh" sh -c '
  "$0" & pid=$!
  for _ in $(seq 60); do
    sleep 0.5
    if grep -q "stage session-loaded" "$LOG" 2>/dev/null; then break; fi
  done
  awk "\$6 ~ /\\.so/ { print \$6 }" /proc/$pid/maps | sort -u > "$MAPS" || true
  kill $pid 2>/dev/null; wait $pid 2>/dev/null || true' "$APP/bin/mirvane"
EOF
chmod +x "$work/inside.sh"
ROOT="$root" APP="$work/app" LOG="$work/stderr.log" MAPS="$work/maps" \
  unshare --mount --propagation private "$work/inside.sh" 2> >(tee "$work/stderr.log" >&2) || true
sleep 0.5
foreign=0
while read -r mapped; do
  case "$mapped" in "$work/app/"*) continue ;; esac
  if [ -e "$work/app/lib/$(basename "$mapped")" ]; then
    echo "[check] system copy in use: $mapped" >&2
    foreign=$((foreign + 1))
  fi
done < "$work/maps"
own="$(grep -c "^$work/app/" "$work/maps" || true)"
echo "[check] $own libraries mapped from the package, $foreign bundled ones from the system"
if grep -q "stage session-loaded" "$work/stderr.log" && grep -q "^$work/app/lib/libQt6Core.so.6" "$work/maps" && [ "$foreign" = 0 ]; then
  echo "[check] OK: the package started with its own Qt"
else
  echo "[check] FAILED" >&2
  exit 1
fi
