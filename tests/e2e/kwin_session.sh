#!/usr/bin/env bash
# Runs a test program inside a real KWin: kwin_wayland with its virtual output and XWayland, in a
# private session bus and runtime folder. KWin starts the program once Wayland and XWayland are
# up (WAYLAND_DISPLAY and DISPLAY set) and ends with it; KWin is on the bus as org.kde.KWin.
# Usage: kwin_session.sh PROGRAM (a path without spaces: KWin splits its session command)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../support/needs.sh
source "$here/../support/needs.sh"

case "${QV_KWIN_SESSION_STEP:-}" in
  "")
    for tool in kwin_wayland dbus-run-session Xwayland; do
      command -v "$tool" >/dev/null || skip_test "$tool missing (packages kwin-wayland, xwayland)"
    done
    work=$(mktemp -d "${TMPDIR:-/tmp}/qv217r-kwin.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    mkdir -m 700 "$work/run"
    unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS XAUTHORITY
    export XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
    export XDG_DATA_HOME=$work/data HOME=$work
    QV_KWIN_SESSION_STEP=bus dbus-run-session -- "$0" "$@"
    ;;
  bus)
    # Debian gives kwin_wayland a file capability, which a container without it in its bounding
    # set refuses to execute; a copy has none and needs none.
    cp "$(command -v kwin_wayland)" "$XDG_RUNTIME_DIR/kwin_wayland"
    rm -f "$XDG_RUNTIME_DIR/status"
    QV_KWIN_SESSION_STEP=session QT_QPA_PLATFORM=wayland \
      "$XDG_RUNTIME_DIR/kwin_wayland" --virtual --xwayland --socket wayland-qv --width 1280 \
      --height 800 --exit-with-session "$0 $*" >"$XDG_RUNTIME_DIR/kwin.log" 2>&1 || true
    if [[ ! -f $XDG_RUNTIME_DIR/status ]]; then
      skip_test "kwin_wayland did not start the session: $(tail -5 "$XDG_RUNTIME_DIR/kwin.log" | tr '\n' ' ')"
    fi
    cat "$XDG_RUNTIME_DIR/program.log"
    exit "$(cat "$XDG_RUNTIME_DIR/status")"
    ;;
  session)
    unset QT_QPA_PLATFORM QV_KWIN_SESSION_STEP
    status=0
    "$@" >"$XDG_RUNTIME_DIR/program.log" 2>&1 || status=$?
    echo "$status" >"$XDG_RUNTIME_DIR/status"
    ;;
esac
