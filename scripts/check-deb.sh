#!/usr/bin/env bash
# Checks the Debian package that scripts/package.sh builds, the way a user gets it:
#   1. its control data (name, version, architecture, Depends) and contents (the program
#      under /opt/mirvane with its own Qt, /usr/bin/mirvane, the desktop entry with the
#      `mirvane:` link handler, the hicolor icons);
#   2. every library an installed binary needs and the package does not carry comes from a
#      Debian package in the closure of its Depends (Qt itself is carried, never depended on);
#   3. unpacked into a scratch root (dpkg -x), the installed program starts headless
#      (QT_QPA_PLATFORM=offscreen) and draws its first frame.
#   scripts/check-deb.sh [build/package/mirvane_<version>_amd64.deb]
# Without an argument the newest .deb in build/package is checked.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
deb="${1:-$(ls -t "$root"/build/package/mirvane_*_amd64.deb 2>/dev/null | head -1)}"
[ -n "$deb" ] && [ -f "$deb" ] || { echo "check-deb.sh: no .deb (run scripts/package.sh first)" >&2; exit 2; }
deb="$(realpath "$deb")"
work="$(mktemp -d /tmp/mirvane-deb-check.XXXXXX)"
trap 'rm -rf "$work"' EXIT
failures=0
log() { printf '[deb] %s\n' "$*"; }
fail() { printf '[deb] FAILED: %s\n' "$*" >&2; failures=$((failures + 1)); }

# 1. Control data and contents.
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = mirvane ] || fail "package name is '$(field Package)'"
[ "$(field Architecture)" = amd64 ] || fail "architecture is '$(field Architecture)'"
version="$(field Version)"
[[ "$deb" == *"_${version}_amd64.deb" ]] || fail "file name does not carry version $version"
depends="$(field Depends)"
[ -n "$depends" ] || fail "no Depends"
log "mirvane $version, Depends: $depends"
if grep -qiE '(^|[ ,])(libqt6|qt6-)' <<<"$depends"; then
  fail "depends on system Qt packages, but the package carries its own Qt"
fi

dpkg-deb --contents "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' > "$work/contents"
identifier=""
desktop_entry="$(grep -E '^/usr/share/applications/[^/]+\.desktop$' "$work/contents" | head -1 || true)"
[ -n "$desktop_entry" ] && identifier="$(basename "$desktop_entry" .desktop)"
[ -n "$identifier" ] || fail "no desktop entry in /usr/share/applications"
for path in /opt/mirvane/bin/mirvane /opt/mirvane/bin/qt.conf /opt/mirvane/bin/libmirvane-voice-media.so \
            /opt/mirvane/lib/libQt6Core.so.6 /opt/mirvane/lib/libQt6Multimedia.so.6 \
            /opt/mirvane/lib/livekit_ffi.so /opt/mirvane/plugins/platforms/libqxcb.so \
            /opt/mirvane/plugins/platforms/libqoffscreen.so /usr/bin/mirvane; do
  grep -qxF "$path" "$work/contents" || fail "missing $path"
done
for size in 16x16 24x24 32x32 48x48 64x64 128x128 256x256 512x512; do
  grep -qxF "/usr/share/icons/hicolor/$size/apps/$identifier.png" "$work/contents" || fail "missing the $size icon"
done
grep -qxF "/usr/share/icons/hicolor/scalable/apps/$identifier.svg" "$work/contents" || fail "missing the scalable icon"
link="$(dpkg-deb --contents "$deb" | awk '$6 == "./usr/bin/mirvane" { print $8 }')"
[ "$link" = /opt/mirvane/bin/mirvane ] || fail "/usr/bin/mirvane points at '$link'"

# 2. Unpacked: the desktop entry, and the libraries that come from the system.
dpkg-deb -x "$deb" "$work/root"
dpkg-deb -e "$deb" "$work/control"
app="$work/root/opt/mirvane"
entry="$work/root$desktop_entry"
if [ -f "$entry" ]; then
  grep -qE '^MimeType=(.*;)?x-scheme-handler/mirvane;' "$entry" || fail "the desktop entry does not handle mirvane: links"
  grep -qE '^Exec=mirvane %u$' "$entry" || fail "the desktop entry does not pass the link (%u): $(grep ^Exec= "$entry")"
  grep -qxF "Icon=$identifier" "$entry" || fail "the desktop entry's icon is not $identifier"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || fail "desktop-file-validate"
  fi
fi
[ -x "$work/control/postinst" ] || fail "no postinst (desktop database and icon cache)"

# The packages Depends pulls in (each alternative of an "a | b" counts).
read -r -a wanted < <(sed -E 's/\([^)]*\)//g; s/[,|]/ /g' <<<"$depends")
apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
    --no-enhances "${wanted[@]}" 2>/dev/null | sed -nE 's/^ *(\|?(Pre)?Depends: )?<?([a-z0-9][a-z0-9.+-]*)(:amd64)?>?$/\3/p' \
  | sort -u > "$work/closure"
printf '%s\n' "${wanted[@]}" >> "$work/closure"
sort -u -o "$work/closure" "$work/closure"
mapfile -t binaries < <(find "$app" -type f \( -name '*.so*' -o -path "$app/bin/mirvane" \))
declare -A checked=()
for binary in "${binaries[@]}"; do
  while read -r needed; do
    [ -n "${checked[$needed]:-}" ] && continue
    checked[$needed]=1
    [ -e "$app/lib/$needed" ] && continue
    case "$needed" in libQt6*|libqcoro*|libqt6keychain*) fail "$needed is not carried" ; continue ;; esac
    path="$(ldconfig -p | awk -v n="$needed" '$1 == n && /x86-64/ && !found++ { print $NF }')"
    if [ -z "$path" ]; then
      fail "$needed (needed by $(basename "$binary")) is neither carried nor on this system"
      continue
    fi
    owner="$(dpkg -S "$(realpath "$path")" 2>/dev/null | head -1 | cut -d: -f1 || true)"
    [ -n "$owner" ] || owner="$(dpkg -S "$path" 2>/dev/null | head -1 | cut -d: -f1 || true)"
    if [ -z "$owner" ] || ! grep -qxF "$owner" "$work/closure"; then
      fail "$needed (package ${owner:-unknown}) is not covered by Depends"
    fi
  done < <(readelf -d "$binary" 2>/dev/null | sed -nE 's/.*\(NEEDED\).*\[(.*)\]/\1/p')
done
log "${#binaries[@]} binaries, ${#checked[@]} needed libraries checked against the package and Depends"

# 3. The installed program starts headless and draws its first frame.
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
set +e
HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/home/.config" \
  XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache" \
  DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software \
  MIRVANE_TRACE_STARTUP=1 LD_LIBRARY_PATH="" QT_PLUGIN_PATH="" QML2_IMPORT_PATH="" QML_IMPORT_PATH="" \
  timeout 60 sh -c '
    "$0" 2> "$1" & pid=$!
    for _ in $(seq 120); do
      sleep 0.5
      grep -q "first frame" "$1" && break
      kill -0 $pid 2>/dev/null || break
    done
    awk "\$6 ~ /\\.so/ { print \$6 }" /proc/$pid/maps 2>/dev/null | sort -u > "$2"
    kill $pid 2>/dev/null; wait $pid 2>/dev/null; true' "$app/bin/mirvane" "$work/stderr.log" "$work/maps"
set -e
if grep -q "mirvane: first frame" "$work/stderr.log"; then
  log "the installed program drew its first frame (offscreen)"
else
  fail "the installed program did not draw a frame; its output:"
  tail -30 "$work/stderr.log" >&2
fi
if ! grep -q "^$app/lib/libQt6Core.so.6" "$work/maps"; then
  fail "the installed program did not run on the package's own Qt"
fi

if [ "$failures" -gt 0 ]; then
  log "$failures problem(s) in $deb"
  exit 1
fi
log "OK: $deb"
