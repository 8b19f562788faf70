#!/usr/bin/env bash
# Runs a Windows test program under Wine on a private X display with a window manager and a
# tray host, in a fresh Wine prefix. Usage: wine_desktop.sh PROGRAM [ARGS...]
set -euo pipefail

wine_run=$(cd "$(dirname "$0")/../../cmake" && pwd)/wine-run
source "$(dirname "$0")/../e2e/tray_desktop.sh"
need_tools Xvfb openbox trayer xdotool

work=$(mktemp -d)
pids=()
desktop_cleanup() {
  WINEPREFIX=$work/wine wineserver -k 2>/dev/null || true
  tray_desktop_cleanup
}
trap desktop_cleanup EXIT

start_tray_desktop 200 240 >"$work/desktop.err" || { cat "$work/desktop.err"; exit 1; }
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
export WINEPREFIX=$work/wine
"$wine_run" wineboot -i >"$work/wineboot.log" 2>&1 || { echo "no Wine prefix"; exit 1; }
"$wine_run" "$@"
