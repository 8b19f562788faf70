#!/usr/bin/env bash
# Clicks whose press and release arrive together, as xdotool click, dwell clicking, on-screen
# pointers and remote desktop clients send them: five of them on a check box toggle it five
# times. The box's look is read from the screen after each click (checked shows the Down
# picture, unchecked under the mouse the Over one). Usage: batched_clicks.sh QV217R_CONFIG SKINS
set -euo pipefail

app=$1
skins=$2
source "$(dirname "$0")/tray_desktop.sh"
need_tools Xvfb trayer xdotool import

work=$(mktemp -d)
pids=()
trap tray_desktop_cleanup EXIT

fail() {
  echo "FAIL: $*"
  tail -n 20 "$work"/*.log 2>/dev/null || true
  exit 1
}

start_tray_desktop 300 340 >"$work/desktop.err" || fail "$(cat "$work/desktop.err")"
"$app" --config-dir "$work/config" --simulate >"$work/app.log" 2>&1 &
pids+=($!)
main_window() { xdotool search --onlyvisible --name "ZP402 wireless mouse Semaphore" | head -1; }
wait_for 150 main_window || fail "the window did not open on the receiver's arrival"
wid=$(main_window)

# A control's rectangle in a skin file: x y w h.
rect_in() { awk -F'[=,]' -v name="$2" '$2 == name { print $3, $4, $5, $6; exit }' "$skins/$1"; }
read -r page_x page_y _ <<<"$(rect_in skin_config.ini "Page position")"
read -r tab_x tab_y tab_w tab_h <<<"$(rect_in skin_config.ini Sensitivity)"
read -r box_x box_y _ box_h <<<"$(rect_in skin_sensitivity.ini "Enhance pointer precision")"
box_x=$((page_x + box_x))
box_y=$((page_y + box_y))
# The box itself: a square at the left of the control, its text after it.
box_look() {
  local x y
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  x=$((X + box_x)) y=$((Y + box_y))
  import -window root -crop "${box_h}x${box_h}+$x+$y" rgb:- 2>/dev/null | md5sum
}

xdotool windowfocus --sync "$wid"
# The window takes clicks once the profile has gone to the mouse (a few seconds): a held
# click on the tab, until the page shows.
buttons_page=$(box_look)
for _ in $(seq 20); do
  xdotool mousemove --window "$wid" $((tab_x + tab_w / 2)) $((tab_y + tab_h / 2))
  xdotool mousedown 1
  sleep 0.15
  xdotool mouseup 1
  sleep 0.5
  [[ $(box_look) != "$buttons_page" ]] && break
done
[[ $(box_look) != "$buttons_page" ]] || fail "the Sensitivity page did not open"

xdotool mousemove --window "$wid" $((box_x + box_h / 2)) $((box_y + box_h / 2))
sleep 0.5
looks=("$(box_look)")
for n in 1 2 3 4 5; do
  xdotool click 1
  # Apart by more than a double click's time: five single clicks.
  sleep 0.7
  looks+=("$(box_look)")
  [[ ${looks[n]} != "${looks[n - 1]}" ]] || fail "click $n did not toggle the check box"
done
[[ ${looks[2]} == "${looks[0]}" && ${looks[3]} == "${looks[1]}" ]] ||
  fail "the check box does not go back and forth between two looks"
echo "ok: five clicks whose press and release come together toggle the check box five times"
echo "PASS"
