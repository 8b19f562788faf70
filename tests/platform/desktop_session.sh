#!/bin/sh
# Runs a test program in a private session bus with a configuration folder of its own:
# GSettings uses its keyfile backend there, and services the bus starts (xfconfd) see the
# same folder. Without dbus-run-session the program runs as it is, and tests that need the
# bus skip.
set -u
work=$(mktemp -d "${TMPDIR:-/tmp}/qv217r-desktop.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT INT TERM
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
export GSETTINGS_BACKEND=keyfile
mkdir -p "$XDG_CONFIG_HOME"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
if command -v dbus-run-session >/dev/null 2>&1; then
  dbus-run-session -- "$@"
else
  "$@"
fi
