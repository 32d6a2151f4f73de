#!/usr/bin/env bash
# Runs a command in a private D-Bus session bus (nothing from the user's session leaks in).
set -euo pipefail
unset DBUS_SESSION_BUS_ADDRESS
exec dbus-run-session -- "$@"
