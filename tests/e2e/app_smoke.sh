#!/usr/bin/env bash
# The tray application as a user meets it: under Xvfb with a tray host, over the simulated
# receiver, driven by xdotool. Usage: app_smoke.sh QV217R_CONFIG SKIN_FOLDER [SCREENSHOT]
set -euo pipefail

app=$1
skins=$2
shot=${3:-}
for tool in Xvfb trayer xdotool import; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
done

work=$(mktemp -d)
pids=()
source "$(dirname "$0")/tray_desktop.sh"
trap tray_desktop_cleanup EXIT

fail() {
  echo "FAIL: $*"
  cat "$work"/*.log "$config/config.ini" 2>/dev/null | tail -20
  [[ -n $shot ]] && import -window root "$shot" 2>/dev/null
  exit 1
}

start_tray_desktop 90 140 >"$work/desktop.err" || fail "$(cat "$work/desktop.err")"
config=$work/config
run_app() { "$app" --config-dir "$config" "$@"; }

# The centre of a control of the main skin, relative to the window.
centre() {
  awk -F'[=,]' -v name="$1" '$2 == name { print $3 + int($5 / 2), $4 + int($6 / 2); exit }' \
    "$skins/skin_config.ini"
}
main_window() { xdotool search --onlyvisible --name "ZP402 wireless mouse Semaphore" | head -1; }
window_shown() { [[ -n $(main_window) ]]; }
window_hidden() { [[ -z $(main_window) ]]; }
click_control() {
  local wid xy
  wid=$(main_window)
  xy=$(centre "$1")
  [[ -n $wid && -n $xy ]] || fail "no window or no control $1"
  # Xvfb has no window manager to activate the window on a click, and only the active window
  # takes clicks: focus it as a window manager would.
  xdotool windowfocus --sync "$wid"
  # shellcheck disable=SC2086
  xdotool mousemove --window "$wid" $xy
  sleep 0.2
  # The skin reads the button's state when it handles the press: hold it as a hand would.
  xdotool mousedown 1
  sleep 0.15
  xdotool mouseup 1
  sleep 0.3
}
tray_window() { xwininfo -root -tree | awk '/\("qv217r-config" "qv217r-config"\)/ && /22x/ { print $1; exit }'; }
tray_picture() { import -window "$(tray_window)" rgb:- 2>/dev/null | md5sum; }

echo "start: qv217r-config --simulate"
"$app" --config-dir "$config" --simulate >"$work/first.log" 2>&1 &
first=$!
pids+=($first)
wait_for 100 tray_window || fail "no tray icon"
echo "ok: tray icon shown"
wait_for 100 window_shown || fail "the window did not open on arrival"
echo "ok: window opened on the receiver's arrival"

click_control Profile3
click_control BUTTON_APPLY
wait_for 100 grep -q '^CurrentProfile=2' "$config/config.ini" || fail "CurrentProfile is not 2"
for n in 1 2 3 4 5; do [[ -s $config/config/Default$n.pro ]] || fail "Default$n.pro missing"; done
echo "ok: profile 3 applied (CurrentProfile=2, five profile files)"
[[ -n $shot ]] && import -window root "$shot"

# The window takes no clicks until the profile has gone to the mouse (a few seconds).
for _ in 1 2 3 4 5 6; do
  click_control BUTTON_CANCEL
  wait_for 10 window_hidden && break
done
window_hidden || fail "CANCEL did not hide the window"
echo "ok: CANCEL hides the window to the tray"

tray=$(tray_window)
xdotool mousemove --window "$tray" 10 10 click --repeat 2 --delay 80 1
wait_for 50 window_shown || fail "a double click on the tray icon did not open the window"
echo "ok: a double click on the tray icon opens the window"
click_control BUTTON_CANCEL
wait_for 50 window_hidden || fail "CANCEL did not hide the window"

run_app >"$work/second.log" 2>&1 || fail "second start failed"
kill -0 "$first" || fail "the second start ended the first"
wait_for 50 window_shown || fail "a second start did not bring the window up"
echo "ok: a second start brings the first copy's window to the front"

connected=$(tray_picture)
kill -USR1 "$first"
wait_for 50 window_hidden || fail "unplugging did not hide the window"
wait_for 50 bash -c "[[ \"\$(import -window $(tray_window) rgb:- 2>/dev/null | md5sum)\" != '$connected' ]]" ||
  fail "the tray picture did not change on unplug"
kill -USR1 "$first"
wait_for 50 bash -c "[[ \"\$(import -window $(tray_window) rgb:- 2>/dev/null | md5sum)\" == '$connected' ]]" ||
  fail "the tray picture did not come back on arrival"
echo "ok: the tray picture follows unplug and arrival"

run_app Destroy >"$work/destroy.log" 2>&1 || fail "Destroy failed"
wait_for 50 bash -c "! kill -0 $first" || fail "Destroy did not end the running copy"
echo "ok: Destroy ends the running copy"
echo "PASS"
