#!/usr/bin/env bash
# Runs build/mirvane on a virtual display and saves screenshots to screenshots/:
# main.png (window as started), tooltip.png (pointer on a title bar button),
# maximised.png (after a double click on the title bar), the component gallery:
# gallery.png (menu open) and gallery-dialog.png, and the views in English and Turkish
# (<state>-en.png, <state>-tr.png): signin-login, signin-edit-menu (a text field's menu),
# signin-register (agreements), signin-minimum (registration at the smallest window, a
# focused field scrolled into view), signin-document, toasts, connection-banner, workspace (rail, placeholders),
# notifications (centre open), voice-stage-idle, voice-stage (several participants: speaking,
# muted, locally muted, deafened, connection badges), voice-stage-lost, voice-connecting,
# screen-share-remote, screen-share-focus, screen-share-waiting, screen-share-own,
# screen-share-settings, screen-share-picker, user-panel-saving, user-panel-dnd, chat (a busy channel), chat-report, chat-picker, chat-link,
# chat-viewer (an image attachment opened), chat-reaction-details, composer-mentions,
# composer-commands, chat-search (results of the header search), chat-pins, workspace-empty, and the server view: server-wide,
# server-medium, server-narrow, its menus (server-menu, server-item-menu, server-occupant-menu),
# dialogs (server-create-channel, server-create-category, server-edit-channel,
# server-delete-category, server-channel-rules, server-delete), a drag (server-drag), the members
# panel's menu and dialogs (members-*), the member popout (members-popout), the chat's author
# menu (chat-author-menu), the rail's menu (rail-menu) and the create or join dialog
# (server-create-dialog, server-join-dialog), and the settings dialog on each tab
# (server-settings-general, -permissions, -roles, -emojis, -moderation, -bans, -invites), and
# the control centre's tabs (settings-profile, settings-server, settings-audio with
# settings-audio-meter, settings-audio-capture (the push-to-talk shortcut waiting for keys), settings-app). The views are shown over seeded stores
# by build/tests/client/views/test_views_screens, which also fails on raw keys or cut text.
# Then the real program in each language (the language set in its settings):
# app-signin-<lang>.png signed out, and, signed in by a handoff link against
# build/mirvane-devservice --seed demo, app-workspace-<lang>.png and
# app-notifications-<lang>.png (centre opened from the rail's bell).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ "${1:-}" != --inside ]; then
  mkdir -p "$root/screenshots"
  exec "$root/tests/support/with-xvfb.sh" bash "$0" --inside
fi

out="$root/screenshots"
"$root/build/mirvane" 2>/dev/null &
pid=$!
# Under set -e a failing trap is the script's status: the program is usually gone by then.
trap 'kill $pid 2>/dev/null || true' EXIT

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
wait $pid 2>/dev/null || true # a later launch must not find this copy still running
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
# Starts the program in a private keyring session (its own process group) with the
# language set; extra arguments go to the program. Sets app_pid and app_log.
start_app() {
  local settings
  settings="{\"mirvane-settings\":\"{\\\"state\\\":{\\\"localePreference\\\":\\\"$1\\\"},\\\"version\\\":0}\"}"
  shift
  app_log="$(mktemp)"
  MIRVANE_TRACE_STAGES=1 QT_QUICK_BACKEND=software setsid "$root/tests/support/with-keyring.sh" bash -c '
    mkdir -p "$XDG_CONFIG_HOME/mirvane" && printf "%s" "$0" >"$XDG_CONFIG_HOME/mirvane/storage.json" && exec "$@"' \
    "$settings" "$root/build/mirvane" "$@" 2>"$app_log" &
  app_pid=$!
}

stop_app() {
  kill -- -"$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  rm -f "$app_log"
}

# The biggest visible window named Mirvane (the tray icon has the same name).
find_window() {
  local w
  for _ in $(seq 150); do
    for w in $(xdotool search --onlyvisible --name '^Mirvane$' 2>/dev/null); do
      if [ "$(xdotool getwindowgeometry "$w" | awk '/Geometry/ { split($2, s, "x"); print s[1] }')" -gt 200 ]; then
        echo "$w"
        return
      fi
    done
    sleep 0.1
  done
}

service="$root/build/mirvane-devservice"
port=5187
for language in en tr; do
  start_app "$language"
  window=$(find_window)
  sleep 2
  import -window "${window:-root}" "$out/app-signin-$language.png"
  stop_app
  sleep 0.5

  [ -x "$service" ] || { echo "screenshots: $service not built; signed-in shots skipped" >&2; break; }
  port=$((port + 1))
  link_file="$(mktemp)"
  "$service" --seed demo --port "$port" --print-handoff mira >"$link_file" 2>/dev/null &
  service_pid=$!
  for _ in $(seq 100); do [ -s "$link_file" ] && break; sleep 0.1; done
  link="$(head -n 1 "$link_file")"
  MIRVANE_SERVICE_URL="http://127.0.0.1:$port" MIRVANE_WEBSITE_URL="http://127.0.0.1:$port" start_app "$language" "$link"
  for _ in $(seq 200); do
    grep -q 'stage server-loaded' "$app_log" 2>/dev/null && break
    sleep 0.1
  done
  sleep 2
  window=$(find_window)
  [ -n "$window" ] && xdotool mousemove --window "$window" 640 300
  sleep 0.5
  import -window "${window:-root}" "$out/app-workspace-$language.png"
  if [ -n "$window" ]; then
    height=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ { split($2, s, "x"); print s[2] }')
    # The bell is the first button of the bottom rail.
    xdotool mousemove --window "$window" 34 $((height - 32)) click 1
    sleep 1.5
    import -window "$window" "$out/app-notifications-$language.png"
  fi
  stop_app
  kill "$service_pid" 2>/dev/null || true
  wait "$service_pid" 2>/dev/null || true
  rm -f "$link_file"
done
echo "screenshots written to $out"
