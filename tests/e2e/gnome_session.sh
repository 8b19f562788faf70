#!/usr/bin/env bash
# Runs a test program inside a real GNOME Shell: gnome-shell headless on a virtual monitor with
# XWayland, in a private session bus (which also stands in for the system bus: the shell asks
# logind there, and takes no answer as no logind) and runtime folder. The program gets
# WAYLAND_DISPLAY, DISPLAY (XWayland's public display, as mutter names it) with mutter's cookie
# in XAUTHORITY, and XDG_CURRENT_DESKTOP=GNOME; the shell ends with it.
# Usage: gnome_session.sh PROGRAM [ARGS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../support/needs.sh
source "$here/../support/needs.sh"

if [[ -z ${QV_GNOME_SESSION_STEP:-} ]]; then
  for tool in gnome-shell dbus-run-session Xwayland gsettings; do
    command -v "$tool" >/dev/null || skip_test "$tool missing (packages gnome-shell, xwayland)"
  done
  work=$(mktemp -d "${TMPDIR:-/tmp}/qv217r-gnome.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  mkdir -m 700 "$work/run"
  unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS XAUTHORITY GSETTINGS_BACKEND
  export XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
  export XDG_DATA_HOME=$work/data HOME=$work
  QV_GNOME_SESSION_STEP=bus exec dbus-run-session -- "$0" "$@"
fi

# Inside the private bus.
export DBUS_SYSTEM_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS
log=$XDG_RUNTIME_DIR/gnome-shell.log
# The tests' own extension raises a window as a click would (see gnome-activate/extension.js).
uuid=activate@tests.qv217r.example.com
mkdir -p "$XDG_DATA_HOME/gnome-shell/extensions"
cp -r "$here/gnome-activate" "$XDG_DATA_HOME/gnome-shell/extensions/$uuid"
gsettings set org.gnome.shell disable-user-extensions false
gsettings set org.gnome.shell enabled-extensions "['$uuid']"
gnome-shell --headless --wayland --virtual-monitor 1280x800 --wayland-display wayland-qv \
  >"$log" 2>&1 &
shell=$!
finish() {
  kill "$shell" 2>/dev/null || true
  wait "$shell" 2>/dev/null || true
}
trap finish EXIT
x_display() { grep -o 'Using public X11 display :[0-9]*' "$log" | grep -o ':[0-9]*$'; }
shell_up() {
  [[ -S $XDG_RUNTIME_DIR/wayland-qv ]] && x_display >/dev/null &&
    gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
      --method org.freedesktop.DBus.Properties.Get org.gnome.Shell ShellVersion >/dev/null 2>&1
}
for ((i = 0; i < 600; i++)); do
  shell_up && break
  kill -0 "$shell" 2>/dev/null || break
  sleep 0.1
done
shell_up || skip_test "gnome-shell did not come up: $(grep -E 'ERROR|EE|rror' "$log" | head -5 | tr '\n' ' ')"
# XWayland takes the clients that show the cookie mutter wrote for its session.
auth=$(compgen -G "$XDG_RUNTIME_DIR/.mutter-Xwaylandauth.*" | head -1) ||
  skip_test "mutter wrote no XWayland cookie"
DISPLAY=$(x_display) XAUTHORITY=$auth WAYLAND_DISPLAY=wayland-qv XDG_CURRENT_DESKTOP=GNOME "$@"
