#!/usr/bin/env bash
# The tray application as a user meets it: under Xvfb with a tray host, over the simulated
# receiver, driven by xdotool. Usage: app_smoke.sh QV217R_CONFIG SKIN_FOLDER [SCREENSHOT] [QV217R_CTL]
set -euo pipefail

app=$1
skins=$2
shot=${3:-}
ctl=${4:-}
source "$(dirname "$0")/tray_desktop.sh"
need_tools Xvfb trayer xdotool import

work=$(mktemp -d)
pids=()
trap tray_desktop_cleanup EXIT

fail() {
  echo "FAIL: $*"
  cat "$work"/*.log "${config:-$work}/config.ini" 2>/dev/null | tail -20
  [[ -n $shot ]] && import -window root "$shot" 2>/dev/null
  exit 1
}

start_tray_desktop 90 140 >"$work/desktop.err" || fail "$(cat "$work/desktop.err")"
config=$work/config
run_app() { "$app" --config-dir "$config" "$@"; }

# The centre of a control of a skin file, relative to its window, moved by DX DY (the pages
# sit at the main skin's "Page position").
centre_in() {
  awk -F'[=,]' -v name="$2" -v dx="${3:-0}" -v dy="${4:-0}" \
    '$2 == name { print dx + $3 + int($5 / 2), dy + $4 + int($6 / 2); exit }' "$skins/$1"
}
centre() { centre_in skin_config.ini "$1"; }
page_origin=$(awk -F'[=,]' '$2 == "Page position" { print $3, $4; exit }' "$skins/skin_config.ini")
main_window() { xdotool search --onlyvisible --name "ZP402 wireless mouse Semaphore" | head -1; }
window_shown() { [[ -n $(main_window) ]]; }
window_hidden() { [[ -z $(main_window) ]]; }
click_control() { click_in "$(main_window)" "$(centre "$1")" "$1"; }
# shellcheck disable=SC2086
click_page() { click_in "$(main_window)" "$(centre_in "$1" "$2" $page_origin)" "$2"; }
# A visible window of the application of the given size: the skinned dialogs have no title.
window_of_size() {
  local wid
  for wid in $(xdotool search --onlyvisible --pid "$first" 2>/dev/null); do
    if xdotool getwindowgeometry "$wid" | grep -q "Geometry: $1x$2\$"; then
      echo "$wid"
      return 0
    fi
  done
  return 1
}
message_shown() { window_of_size 520 240; }
message_gone() { ! window_of_size 520 240; }
dialog_shown() { window_of_size 560 236; }
dialog_gone() { ! window_of_size 560 236; }
click_in() {
  local wid=$1 xy=$2
  [[ -n $wid && -n $xy ]] || fail "no window or no control ${3:-}"
  # Xvfb has no window manager to activate the window on a click, and only the active window
  # takes clicks: focus it as a window manager would.
  xdotool windowfocus --sync "$wid"
  # shellcheck disable=SC2086
  xdotool mousemove --window "$wid" $xy
  sleep 0.2
  # Held as a hand holds it (batched_clicks.sh clicks without holding).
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

# Profile 1 edited from the window: a button, the Sensitivity page and the profile's name.
click_control Profile1
click_page skin_main_control.ini Btn1
wait_for 50 message_shown || fail "Btn1, the only left click, did not show the message"
click_in "$(message_shown)" "$(centre_in skin_message.ini BUTTON_OK)" BUTTON_OK
wait_for 50 message_gone || fail "OK did not close the message"
echo "ok: Btn1, the only left click, shows the message instead of the menu"
click_page skin_main_control.ini Btn2
sleep 0.5
# Down nine times passes the five mouse buttons, double click, fire key and Multi Media (the
# DPI entries are hidden for Btn2) to Editor; Right opens it on Copy.
for _ in 1 2 3 4 5 6 7 8 9; do
  xdotool key Down
  sleep 0.1
done
xdotool key Right
sleep 0.2
xdotool key Return
sleep 0.3
click_control Sensitivity
click_page skin_sensitivity.ini 1000Hz
click_page skin_sensitivity.ini Mode3
# The far right of the pointer-speed slider is its fastest position.
read -r sx sy sw _ < <(awk -F'[=,]' '$2 == "Slider Pointer Speed" { print $3, $4, $5, $6; exit }' \
  "$skins/skin_sensitivity.ini")
read -r px py <<<"$page_origin"
click_in "$(main_window)" "$((px + sx + sw - 2)) $((py + sy + 11))" "Slider Pointer Speed"
click_control Edit
wait_for 50 dialog_shown || fail "Edit did not open the profile dialog"
dialog=$(dialog_shown)
xdotool windowfocus --sync "$dialog"
# The name edit has the focus with its text selected: typing replaces it.
xdotool type --delay 40 "Sniper"
click_in "$dialog" "$(centre_in skin_profile.ini OK)" OK
wait_for 50 dialog_gone || fail "OK did not close the profile dialog"
echo "ok: Btn2 took Copy from its menu, 1000 Hz, Mode3 and the fastest speed, Edit renamed"
profile1=$(md5sum "$config/config/Default1.pro")
click_control BUTTON_APPLY
wait_for 100 grep -q '^CurrentProfile=0' "$config/config.ini" || fail "CurrentProfile is not 0"
wait_for 100 bash -c "[[ \"\$(md5sum '$config/config/Default1.pro')\" != '$profile1' ]]" ||
  fail "APPLY did not write profile 1"
if [[ -n $ctl ]]; then
  shown=$("$ctl" --config-dir "$config" profile show --slot 1 --json) || fail "qv217r-ctl failed"
  for want in '"name": "Sniper"' '"button": 2, "element": "Btn2", "kind": 5, .*"textId": 36,' \
    '"pollingRate": {"code": 8, "hz": 1000}' '"selectedLevel": 2,' '"pointerSpeed": 20,'; do
    grep -q -- "$want" <<<"$shown" || fail "profile 1 lacks $want: $shown"
  done
  echo "ok: after APPLY qv217r-ctl shows the name, Copy, 1000 Hz, Mode3 and the fastest speed"
fi
# The window takes clicks again once the profile is on the mouse.
for _ in 1 2 3 4 5 6; do
  click_control BUTTON_CANCEL
  wait_for 10 window_hidden && break
done
window_hidden || fail "CANCEL did not hide the window"
xdotool mousemove --window "$(tray_window)" 10 10 click --repeat 2 --delay 80 1
wait_for 50 window_shown || fail "the window did not open again"

# The function dialogs, keys typed into them. From the bottom of the button menu, Up twice is
# Hot Key, three times Keyboard Repeat, four times MS Repeat.
# The setup window is titled by its dialog's title.
setup_window() {
  xdotool search --onlyvisible --name '^(Hot key|Keyboard keys|Mouse click)$' 2>/dev/null | head -1
}
setup_gone() { [[ -z $(setup_window) ]]; }
open_dialog() {
  local ups=$2
  click_page skin_main_control.ini "$1"
  sleep 0.5
  for ((i = 0; i < ups; i++)); do
    xdotool key Up
    sleep 0.1
  done
  xdotool key Return
  wait_for 50 setup_window || fail "$1 did not open the setup window"
  dialog=$(setup_window)
}
click_dialog() { click_in "$dialog" "$(centre_in "$1" "$2")" "$2"; }
# The count field: all its text replaced by what is typed.
type_count() {
  click_dialog "$1" times
  xdotool key ctrl+a
  xdotool type --delay 80 "$2"
}
close_dialog() {
  click_dialog "$1" OK
  wait_for 50 setup_gone || fail "OK did not close the setup window"
}
click_control Buttons
open_dialog Btn4 2
click_dialog skin_shortcut.ini Ctrl
click_dialog skin_shortcut.ini Alt
xdotool key --delay 100 38 # A, into the key field, which has the focus
close_dialog skin_shortcut.ini
open_dialog Btn2 3
xdotool key --delay 100 56 # B
type_count skin_fire_button.ini 25
close_dialog skin_fire_button.ini
open_dialog Btn3 4
click_dialog skin_fire_click.ini btn
sleep 0.3
xdotool key Down
sleep 0.1
xdotool key Down # Right Click
sleep 0.1
xdotool key Return
sleep 0.2
type_count skin_fire_click.ini 5
close_dialog skin_fire_click.ini
[[ -n $shot ]] && import -window root "$shot"
profile1=$(md5sum "$config/config/Default1.pro")
click_control BUTTON_APPLY
wait_for 100 bash -c "[[ \"\$(md5sum '$config/config/Default1.pro')\" != '$profile1' ]]" ||
  fail "APPLY did not write the dialogs' functions"
echo "ok: Btn4 Ctrl+Alt+A, Btn2 B 25 times, Btn3 Right Click 5 times set in their dialogs"
if [[ -n $ctl ]]; then
  shown=$("$ctl" --config-dir "$config" profile show --slot 1 --json) || fail "qv217r-ctl failed"
  event() { printf '{"key": %s, "name": "%s", "press": %s}' "$@"; }
  repeated() {
    local out="" i
    for ((i = 0; i < $1; i++)); do out+="${out:+,}$(event "$2" "$3" true),$(event "$2" "$3" false)"; done
    echo "$out"
  }
  hotkey="$(event 127 L-CTRL true),$(event 131 L-ALT true),$(event 1 A true),$(event 1 A false)"
  hotkey+=",$(event 131 L-ALT false),$(event 127 L-CTRL false)"
  for want in \
    "\"button\": 4, .*\"kind\": 2, .*\"code\": 0, .*\"events\": \[$hotkey\]" \
    "\"button\": 2, .*\"kind\": 3, .*\"code\": 0, .*\"events\": \[$(repeated 20 2 B)\], \"repeatCount\": 20," \
    "\"button\": 3, .*\"kind\": 9, .*\"code\": 0, .*\"events\": \[$(repeated 5 136 'Mouse Right')\], \"repeatCount\": 5,"; do
    grep -q -- "$want" <<<"$shown" || fail "profile 1 lacks $want: $shown"
  done
  echo "ok: after APPLY qv217r-ctl shows exactly the six hot-key events, 20 B pairs and 5 right clicks"
fi
for _ in 1 2 3 4 5 6; do
  click_control BUTTON_CANCEL
  wait_for 10 window_hidden && break
done
window_hidden || fail "CANCEL did not hide the window"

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
