#!/usr/bin/env bash
# The keyboard and the menus as a user meets them, under Xvfb with openbox and a tray host,
# over the simulated receiver: window titles; the Menu key captured in the hot-key dialog
# opening no other menu; a French dead key captured in the key-repeat dialog without a typed
# character; Return and Escape in the message box; the right button choosing nothing in the
# button menu and the tray menu.
# Usage: keys_and_menus.sh QV217R_CONFIG SKIN_FOLDER QV217R_CTL
set -euo pipefail

app=$1
skins=$2
ctl=$3
source "$(dirname "$0")/tray_desktop.sh"
need_tools Xvfb trayer xdotool openbox setxkbmap import xprop xwininfo

work=$(mktemp -d)
pids=()
trap tray_desktop_cleanup EXIT

fail() {
  echo "FAIL: $*"
  tail -n 20 "$work"/*.log 2>/dev/null || true
  exit 1
}

start_tray_desktop 440 479 >"$work/desktop.err" || fail "$(cat "$work/desktop.err")"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
wait_for 50 bash -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'" ||
  fail "openbox did not start"
config=$work/config

centre_in() {
  awk -F'[=,]' -v name="$2" -v dx="${3:-0}" -v dy="${4:-0}" \
    '$2 == name { print dx + $3 + int($5 / 2), dy + $4 + int($6 / 2); exit }' "$skins/$1"
}
page_origin=$(awk -F'[=,]' '$2 == "Page position" { print $3, $4; exit }' "$skins/skin_config.ini")
main_window() { xdotool search --onlyvisible --name '^ZP402 wireless mouse Semaphore$' | head -1; }
window_shown() { [[ -n $(main_window) ]]; }
window_hidden() { [[ -z $(main_window) ]]; }
titled() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
# The program's visible windows, popup menus included.
app_windows() { xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | sort; }
click_in() {
  local wid=$1 xy=$2
  [[ -n $wid && -n $xy ]] || fail "no window or no control ${3:-}"
  xdotool windowfocus --sync "$wid"
  # shellcheck disable=SC2086
  xdotool mousemove --window "$wid" $xy
  sleep 0.2
  xdotool mousedown 1
  sleep 0.15
  xdotool mouseup 1
  sleep 0.3
}
# shellcheck disable=SC2086
click_page() { click_in "$(main_window)" "$(centre_in skin_main_control.ini "$1" $page_origin)" "$1"; }
click_main() { click_in "$(main_window)" "$(centre_in skin_config.ini "$1")" "$1"; }
# The window that appeared since $1 (a list of windows), which is where a menu opened.
new_window() { comm -13 <(echo "$1") <(app_windows) | head -1; }
# A click of button $2 held as a hand holds it, at the first entry of menu window $1.
click_first_entry() {
  xdotool mousemove --window "$1" 30 10
  sleep 0.2
  xdotool mousedown "$2"
  sleep 0.15
  xdotool mouseup "$2"
  sleep 0.4
}
# Opens the dialog of the button menu entry $2 places above the menu's end for button $1.
open_dialog() {
  click_page "$1"
  sleep 0.5
  for ((i = 0; i < $2; i++)); do
    xdotool key Up
    sleep 0.1
  done
  xdotool key Return
}
apply_and_show() {
  local before
  before=$(md5sum "$config/config/Default1.pro" 2>/dev/null || true)
  click_main BUTTON_APPLY
  wait_for 100 bash -c "[[ \"\$(md5sum '$config/config/Default1.pro' 2>/dev/null)\" != '$before' ]]" ||
    fail "APPLY did not write profile 1"
  "$ctl" --config-dir "$config" profile show --slot 1 --json
}

"$app" --config-dir "$config" --simulate >"$work/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)
wait_for 100 window_shown || fail "the window did not open on arrival"
[[ $(xdotool getwindowname "$(main_window)") == "ZP402 wireless mouse Semaphore" ]] ||
  fail "main window titled '$(xdotool getwindowname "$(main_window)")'"
echo "ok: the main window is titled exactly by its caption"

# The message box: Return is OK, Escape is Cancel, and it is titled by its title.
for key in Return Escape; do
  click_page Btn1
  wait_for 50 titled 'Warning!' >/dev/null || fail "Btn1 did not show the message box titled Warning!"
  xdotool windowfocus --sync "$(titled 'Warning!')"
  xdotool key "$key"
  wait_for 50 bash -c "! xdotool search --onlyvisible --name '^Warning!\$' >/dev/null" ||
    fail "$key did not close the message box"
done
echo "ok: Return and Escape close the message box, titled Warning!"

# The right button chooses nothing in the button menu.
before=$(app_windows)
click_page Btn4
wait_for 30 bash -c "[[ -n \"\$(comm -13 <(echo '$before') <(xdotool search --onlyvisible --pid $app_pid | sort))\" ]]" ||
  fail "Btn4 opened no menu"
menu=$(new_window "$before")
click_first_entry "$menu" 3
xdotool search --onlyvisible --pid "$app_pid" | grep -qx "$menu" || fail "a right click closed the button menu"
xdotool key Escape
wait_for 30 bash -c "! xdotool search --onlyvisible --pid $app_pid | grep -qx $menu" ||
  fail "Escape did not close the button menu"
echo "ok: a right click on a button menu entry leaves the menu open"

# Menu while the hot key field captures: captured, no other menu, and OK stores it.
open_dialog Btn5 2
wait_for 50 titled 'Hot key' >/dev/null || fail "Btn5 did not open the dialog titled Hot key"
dialog=$(titled 'Hot key')
sleep 0.3
before=$(app_windows)
xdotool key Menu
sleep 0.8
[[ $(app_windows) == "$before" ]] || fail "the Menu key opened a window: $(new_window "$before")"
click_in "$dialog" "$(centre_in skin_shortcut.ini OK)" OK
wait_for 50 bash -c "[[ -z \$(xdotool search --onlyvisible --name '^Hot key\$') ]]" ||
  fail "OK did not close the hot key dialog"
shown=$(apply_and_show) || fail "qv217r-ctl failed"
grep -q '"button": 5, .*"kind": 2, .*"events": \[{"key": 84, [^]]*"press": true},{"key": 84,' <<<"$shown" ||
  fail "button 5 does not hold the Menu key: $shown"
echo "ok: Menu captured in the hot key dialog opened no menu; OK stored key 84"
# Its first entry is Mouse Btn Left (text 13): Btn4 keeps Back (text 20).
grep -q '"button": 4, .*"textId": 20,' <<<"$shown" || fail "the right click reassigned Btn4: $shown"
echo "ok: the right click on the button menu's entry assigned nothing"

# A French layout's dead key in the key-repeat dialog: captured by its place, nothing typed.
# The download that APPLY started runs on for a while with the window disabled, as every
# download does; a click then is refused, so the test waits it out.
sleep 3
setxkbmap fr
open_dialog Btn3 3
wait_for 50 titled 'Keyboard keys' >/dev/null || fail "Btn3 did not open the dialog titled Keyboard keys"
dialog=$(titled 'Keyboard keys')
sleep 0.3
read -r fx fy fw fh < <(awk -F'[=,]' '$2 == "btn" { print $3, $4, $5, $6; exit }' "$skins/skin_fire_button.ini")
field() { import -window "$dialog" -crop "${fw}x${fh}+${fx}+${fy}" rgb:- 2>/dev/null | md5sum; }
xdotool key 34
sleep 0.4
once=$(field)
xdotool key --delay 200 34 34
sleep 0.4
[[ $(field) == "$once" ]] || fail "pressing the dead key again changed the field"
click_in "$dialog" "$(centre_in skin_fire_button.ini OK)" OK
wait_for 50 bash -c "[[ -z \$(xdotool search --onlyvisible --name '^Keyboard keys\$') ]]" ||
  fail "OK did not close the key repeat dialog"
setxkbmap us
shown=$(apply_and_show) || fail "qv217r-ctl failed"
grep -q '"button": 3, .*"kind": 3, .*"code": 43,' <<<"$shown" ||
  fail "button 3 does not repeat key 43: $shown"
echo "ok: the dead key stored key 43 and typed nothing into the field"

# The right button chooses nothing in the tray menu: Control panel stays closed.
for _ in 1 2 3 4 5 6; do
  click_main BUTTON_CANCEL
  wait_for 10 window_hidden && break
done
window_hidden || fail "CANCEL did not hide the window"
tray=$(xwininfo -root -tree | awk '/\("qv217r-config" "qv217r-config"\)/ && /22x/ { print $1 }' | head -1)
[[ -n $tray ]] || fail "no tray icon"
before=$(app_windows)
xdotool mousemove --window "$tray" 10 10 click 3
wait_for 30 bash -c "[[ -n \"\$(comm -13 <(echo '$before') <(xdotool search --onlyvisible --pid $app_pid | sort))\" ]]" ||
  fail "the tray opened no menu"
menu=$(new_window "$before")
click_first_entry "$menu" 3
sleep 0.5
window_hidden || fail "a right click on Control panel opened the window"
xdotool search --onlyvisible --pid "$app_pid" | grep -qx "$menu" || fail "a right click closed the tray menu"
click_first_entry "$menu" 1
wait_for 50 window_shown || fail "a left click on Control panel did not open the window"
echo "ok: a right click on Control panel does nothing; a left click opens the window"
echo "PASS"
