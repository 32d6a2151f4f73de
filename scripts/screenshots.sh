#!/usr/bin/env bash
# Runs build/mirvane on a virtual display and saves screenshots to screenshots/:
# main.png (window as started), tooltip.png (pointer on a title bar button),
# maximised.png (after a double click on the title bar), the component gallery:
# gallery.png (menu open) and gallery-dialog.png, and the views in English and Turkish
# (<state>-en.png, <state>-tr.png): signin-login, signin-register (agreements),
# signin-document, toasts, connection-banner, workspace (rail, placeholders),
# notifications (centre open) and workspace-empty. The views are shown over seeded stores
# by build/tests/client/views/test_views_screens, which also fails on raw keys or cut text.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ "${1:-}" != --inside ]; then
  mkdir -p "$root/screenshots"
  exec "$root/tests/support/with-xvfb.sh" bash "$0" --inside
fi

out="$root/screenshots"
"$root/build/mirvane" 2>/dev/null &
pid=$!
trap 'kill $pid 2>/dev/null' EXIT

window=""
for _ in $(seq 100); do
  for w in $(xdotool search --pid "$pid" --onlyvisible --name '^Mirvane$' 2>/dev/null); do
    # The tray icon has the same name; the main window is the big one.
    [ "$(xdotool getwindowgeometry "$w" | awk '/Geometry/ { split($2, s, "x"); print s[1] }')" -gt 200 ] && window=$w
  done
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "screenshots: the main window did not appear" >&2; exit 1; }
sleep 1.5
import -window root "$out/main.png"

# Pointer on the maximise button (second from the right, 46 px wide each).
width=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ { split($2, s, "x"); print s[1] }')
xdotool mousemove --window "$window" $((width - 46 - 23)) 18
sleep 1.5
import -window root "$out/tooltip.png"

xdotool mousemove --window "$window" 400 18 click --repeat 2 --delay 80 1
sleep 1.5
import -window root "$out/maximised.png"

kill $pid 2>/dev/null
gallery="$root/build/tests/client/views/test_views_gallery"
if [ -x "$gallery" ]; then
  MIRVANE_GALLERY_DIR="$out" QT_QPA_PLATFORM=xcb "$gallery" >/dev/null
else
  echo "screenshots: $gallery not built; gallery shots skipped" >&2
fi
views="$root/build/tests/client/views/test_views_screens"
if [ -x "$views" ]; then
  MIRVANE_SHOTS_DIR="$out" QT_QPA_PLATFORM=xcb "$views" >/dev/null || echo "screenshots: view checks failed (see $views)" >&2
else
  echo "screenshots: $views not built; view shots skipped" >&2
fi
echo "screenshots written to $out"
