#!/usr/bin/env bash
# Dragging the main window by a free area on plain X: with a window manager (openbox), which
# then moves it, and without one, where the program moves it itself. Over the simulated
# receiver, driven by xdotool. Usage: window_drag.sh QV217R_CONFIG openbox|none
set -euo pipefail

app=$1
manager=$2
source "$(dirname "$0")/tray_desktop.sh"
tools=(Xvfb trayer xdotool)
[[ $manager == openbox ]] && tools+=(openbox)
need_tools "${tools[@]}"

work=$(mktemp -d)
pids=()
trap tray_desktop_cleanup EXIT

fail() {
  echo "FAIL: $*"
  tail -n 20 "$work"/*.log 2>/dev/null || true
  exit 1
}

start_tray_desktop 240 280 >"$work/desktop.err" || fail "$(cat "$work/desktop.err")"
if [[ $manager == openbox ]]; then
  openbox >"$work/openbox.log" 2>&1 &
  pids+=($!)
  # openbox announces itself on the root window once it manages the screen.
  wait_for 50 bash -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'" ||
    fail "openbox did not start"
fi
"$app" --config-dir "$work/config" --simulate >"$work/app.log" 2>&1 &
pids+=($!)
main_window() { xdotool search --onlyvisible --name "ZP402 wireless mouse Semaphore" | head -1; }
wait_for 150 main_window || fail "the window did not open on the receiver's arrival"
wid=$(main_window)
position() { xdotool getwindowgeometry --shell "$wid" | awk -F= '/^[XY]=/ { printf "%s ", $2 }'; }
sleep 0.5
read -r x y <<<"$(position)"

# A free area of the title bar; only the active window takes a drag.
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowactivate --sync "$wid"
fx=$((x + 500))
fy=$((y + 15))
dx=120
dy=80
drag_by $fx $fy $dx $dy
wait_for 20 bash -c "[[ \"\$(xdotool getwindowgeometry --shell $wid | grep -c '^X=$((x + dx))\$\|^Y=$((y + dy))\$')\" == 2 ]]" ||
  fail "the drag by ($dx,$dy) moved the window from $x,$y to $(position)"
echo "ok: with window manager '$manager' a drag by a free area moves the window by its distance"
echo "PASS"
