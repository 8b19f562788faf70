#!/usr/bin/env bash
# The Windows tray application as a user meets it, under Wine on a private X display with a
# window manager and a tray host: started in the tray, its window opens from the tray icon's
# menu and by a double click; Profile3 and APPLY make slot 3 the active one, and the Linux tool
# reads the settings folder it wrote; a key is captured through the keyboard hook; a second
# start, the tool's apply and Destroy reach the running copy.
# Usage: app_story.sh WINE_RUN QV217R_CONFIG_EXE QV217R_CTL_EXE SKIN_FOLDER LINUX_CTL [SCREENSHOT]
set -euo pipefail

wine_run=$1 app=$2 win_ctl=$3 skins=$4 linux_ctl=$5 shot=${6:-}
source "$(dirname "$0")/../e2e/tray_desktop.sh"
need_tools Xvfb openbox trayer xdotool import

# Wine's tray host sometimes docks an icon that then gets no pointer event at all (a race of
# Wine's with the tray host, seen in about a third of fresh prefixes): the story is told again
# in a new prefix, up to three times, before the tray checks count as not done.
attempts=3
if [[ -z ${QV_STORY_ATTEMPT:-} ]]; then
  for ((attempt = 1; attempt <= attempts; attempt++)); do
    status=0
    QV_STORY_ATTEMPT=$attempt "$0" "$@" || status=$?
    [[ $status == 75 ]] || exit "$status"
    echo "note: Wine's tray host took no clicks in attempt $attempt; again in a new prefix"
  done
  exit 1
fi

work=$(mktemp -d)
pids=()
story_cleanup() {
  # Wine's server and its helpers outlive the program: end them with the prefix.
  [[ -n ${WINEPREFIX:-} ]] && WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null || true
  tray_desktop_cleanup
}
trap story_cleanup EXIT

fail() {
  echo "FAIL: $*"
  cat "$work"/*.log "${config:-$work}/config.ini" 2>/dev/null | tail -20
  exit 1
}

start_tray_desktop 150 190 >"$work/desktop.err" || fail "$(cat "$work/desktop.err")"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
export WINEPREFIX=$work/wine
# Wine's tray host (its explorer, started here) traces what reaches its icons.
WINEDEBUG=+systray "$wine_run" wineboot -i >"$work/wineboot.log" 2>&1 || fail "no Wine prefix"
config=$work/config

# The centre of a control of the main skin, relative to its window.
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
  xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid"
  # shellcheck disable=SC2086
  xdotool mousemove --window "$wid" $xy
  sleep 0.2
  # The skin reads the button's state when it handles the press: hold it as a hand would.
  xdotool mousedown 1
  sleep 0.1
  xdotool mouseup 1
  sleep 0.3
}

# Wine's explorer docks the program's icon in the tray host: its window inside trayer's panel.
tray_icon() {
  xwininfo -root -tree | awk '
    { indent = match($0, /[^ ]/) }
    /"panel": \("panel" "trayer"\)/ { panel = indent; next }
    panel && indent <= panel { panel = 0 }
    panel && !found && /\("explorer.exe" "explorer.exe"\)/ && !/ 1x1\+/ { print $1; found = 1 }'
}
# The visible windows of the program that are not its main window: its menus.
menu_shown() {
  xwininfo -root -tree | awk '/\("qv217r-config.exe" "qv217r-config.exe"\)/ && !/ 1x1\+/ &&
    !/ZP402 wireless mouse Semaphore/ { found = 1 } END { exit !found }'
}


# Started with Hide, the program stays in the tray on the receiver's arrival. (Started first,
# while Wine's tray host is new: one started again after the last program ended waits for a
# service and hands clicks on late or not at all.)
echo "start: wine qv217r-config.exe --simulate Hide"
WINEDEBUG=+systray "$wine_run" "$app" --config-dir "Z:$config" --simulate Hide >"$work/app.log" 2>&1 &
pids+=($!)
wait_for 300 tray_icon || fail "no tray icon in the tray host"
echo "ok: the tray icon is docked in the tray host"
sleep 2
window_hidden || fail "the window opened although the start asked for Hide"
echo "ok: with Hide the program starts in the tray"
icon=$(tray_icon)
[[ -n $icon ]] || fail "the tray icon went away"
# The icon's context menu opens, and its first entry, Control panel, opens the window. The tray
# takes no clicks while the profile is still going to the mouse: try for a minute.
menu_window() {
  xwininfo -root -tree | awk '/\("qv217r-config.exe" "qv217r-config.exe"\)/ && !/ 1x1\+/ &&
    !/ZP402 wireless mouse Semaphore/ { print $1; exit }'
}
menu_shown() { [[ -n $(menu_window) ]]; }
click_at() {
  xdotool mousemove --window "$1" "$2" "$3" || return 1
  sleep 0.2
  xdotool mousedown "$4"
  sleep 0.1
  xdotool mouseup "$4"
}
menu_opened=0
deadline=$((SECONDS + 60))
while ((SECONDS < deadline)); do
  click_at "$(tray_icon)" 8 8 3 || fail "the tray icon went away"
  wait_for 20 menu_shown || continue
  menu_opened=1
  # The menu may close before the click lands (Wine hands the focus around): open it again.
  click_at "$(menu_window)" 30 10 1 || continue
  wait_for 30 window_shown && break
done
# Wine's tray host sometimes docks an icon that then gets no pointer event at all (a race of
# Wine's with the tray host, seen in about a third of fresh prefixes); its trace tells whether
# the clicks reached it. Only clicks that reached it and opened nothing are the program's fault;
# the icon's own messages are checked by the adapters' test in any case.
tray_host_clicked() {
  grep -qE 'tray_icon_wndproc hwnd=[0-9A-Fa-f]+, msg=0x20[1-9a-f]$' "$work/wineboot.log" "$work/app.log"
}
tray_unchecked=
if [[ $menu_opened == 0 ]] && ! tray_host_clicked; then
  # The menu and the double click went unchecked: failed under CI=true at once, skipped at the
  # end of the story otherwise.
  tray_unchecked="Wine's tray host took no clicks on the docked icon in $attempts fresh prefixes: the tray menu and the double click were not checked"
  ((QV_STORY_ATTEMPT < attempts)) && exit 75
  [[ ${CI:-} == true ]] && fail "CI=true and $tray_unchecked"
  timeout 60 "$wine_run" "$app" --config-dir "Z:$config" --simulate >"$work/opener.log" 2>&1 ||
    fail "a second start did not end"
  wait_for 100 window_shown || fail "the running copy did not open its window for a second start"
else
  [[ $menu_opened == 1 ]] || fail "the tray host took the clicks, and the icon's context menu did not open"
  echo "ok: the tray icon's context menu opens"
  window_shown || fail "Control panel in the tray menu did not open the window"
  echo "ok: Control panel in the tray menu opens the window"

  # Hidden again, a double click on the icon opens it.
  for _ in 1 2 3 4 5 6; do
    click_control BUTTON_CANCEL
    wait_for 10 window_hidden && break
  done
  window_hidden || fail "CANCEL did not hide the window"
  for attempt in 1 2 3 4 5; do
    xdotool mousemove --window "$(tray_icon)" 8 8 || fail "the tray icon went away"
    sleep 0.2
    xdotool click --repeat 2 --delay 80 1
    wait_for 30 window_shown && break
  done
  window_shown || fail "a double click on the tray icon did not open the window"
  echo "ok: a double click on the tray icon opens the window"
fi

click_control Profile3
click_control BUTTON_APPLY
wait_for 150 grep -q '^CurrentProfile=2' "$config/config.ini" || fail "CurrentProfile is not 2"
echo "ok: Profile3 and APPLY made slot 3 active (CurrentProfile=2)"

shown=$(QV217R_POINTER_BACKEND=none "$linux_ctl" --config-dir "$config" profile show --slot 3 --json) ||
  fail "the Linux tool cannot read slot 3: $shown"
grep -q '"name": "Default3"' <<<"$shown" || fail "slot 3 as the Linux tool reads it: $shown"
echo "ok: the Linux tool reads slot 3 from the folder the Windows program wrote"

# The window as it is now, for the README.
if [[ -n $shot ]]; then import -window "$(main_window)" "$shot"; fi

# The window is shaped by the skin's mask: its cut top-left corner shows the desktop behind it.
pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | awk 'NR == 2 { print $3 }'; }
eval "$(xdotool getwindowgeometry --shell "$(main_window)")"
behind=$(pixel 0 999)
[[ -n $behind && $(pixel "$X" "$Y") == "$behind" ]] ||
  fail "the window's corner shows $(pixel "$X" "$Y"), the desktop is $behind"
read -r cx cy <<<"$(centre BUTTON_APPLY)"
[[ $(pixel $((X + cx)) $((Y + cy))) != "$behind" ]] || fail "the window shows nothing"
echo "ok: the shaped window's corner shows the desktop behind it"

# A key field of a function dialog takes keys from the keyboard hook: the Menu key, captured in
# the hot key dialog of button 5, is stored as the same key index the Linux program stores.
centre_in() {
  awk -F'[=,]' -v name="$2" -v dx="${3:-0}" -v dy="${4:-0}" \
    '$2 == name { print dx + $3 + int($5 / 2), dy + $4 + int($6 / 2); exit }' "$skins/$1"
}
titled() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
page_origin=$(awk -F'[=,]' '$2 == "Page position" { print $3, $4; exit }' "$skins/skin_config.ini")
for _ in 1 2 3 4 5; do
  wid=$(main_window)
  xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid"
  # shellcheck disable=SC2086
  xdotool mousemove --window "$wid" $(centre_in skin_main_control.ini Btn5 $page_origin)
  sleep 0.2
  xdotool mousedown 1
  sleep 0.1
  xdotool mouseup 1
  sleep 0.5
  xdotool key Up
  sleep 0.1
  xdotool key Up
  sleep 0.1
  xdotool key Return
  wait_for 30 titled 'Hot key' >/dev/null && break
done
dialog=$(titled 'Hot key')
[[ -n $dialog ]] || fail "Btn5 did not open the dialog titled Hot key"
sleep 0.5
xdotool key Menu

sleep 0.5
# shellcheck disable=SC2086
xdotool mousemove --window "$dialog" $(centre_in skin_shortcut.ini OK)
sleep 0.2
xdotool mousedown 1
sleep 0.1
xdotool mouseup 1
wait_for 50 bash -c "[[ -z \$(xdotool search --onlyvisible --name '^Hot key\$') ]]" ||
  fail "OK did not close the hot key dialog"
before=$(md5sum <"$config/config/Default3.pro")
click_control BUTTON_APPLY
wait_for 100 bash -c "[[ \"\$(md5sum <'$config/config/Default3.pro')\" != '$before' ]]" ||
  fail "APPLY did not write profile 3"
shown=$(QV217R_POINTER_BACKEND=none "$linux_ctl" --config-dir "$config" profile show --slot 3 --json)
grep -q '"button": 5, .*"kind": 2, .*"events": \[{"key": 84, [^]]*"press": true},{"key": 84,' <<<"$shown" ||
  fail "button 5 does not hold the Menu key: $shown"
echo "ok: the Menu key, captured by the hook in the hot key dialog, is stored as key 84"


# CANCEL hides the window to the tray; the window takes no clicks until the profile has gone
# to the mouse (a few seconds).
for _ in 1 2 3 4 5 6; do
  click_control BUTTON_CANCEL
  wait_for 10 window_hidden && break
done
window_hidden || fail "CANCEL did not hide the window"
echo "ok: CANCEL hides the window to the tray"


# A second start hands over: it ends, and the first copy opens its window.
timeout 60 "$wine_run" "$app" --config-dir "Z:$config" --simulate >"$work/second.log" 2>&1 ||
  fail "the second start did not end"
wait_for 100 window_shown || fail "the first copy did not open its window for the second start"
echo "ok: a second start ends and the running copy opens its window"

# The Windows tool hands an apply to the running copy, which writes the profile and answers.
timeout 120 "$wine_run" "$win_ctl" --config-dir "Z:$config" apply --slot 4 >"$work/apply.log" 2>&1 ||
  fail "the tool's apply through the running copy: $(cat "$work/apply.log")"
grep -q '^CurrentProfile=3' "$config/config.ini" || fail "CurrentProfile is not 3 after the tool's apply"
echo "ok: qv217r-ctl.exe apply --slot 4 goes through the running copy"

# Destroy ends the running copy.
first_pid=$(xdotool getwindowpid "$(main_window)")
timeout 60 "$wine_run" "$app" --config-dir "Z:$config" Destroy >"$work/destroy.log" 2>&1 ||
  fail "Destroy did not end"
wait_for 100 bash -c "! kill -0 $first_pid" || fail "the running copy is still there after Destroy"
echo "ok: Destroy ends the running copy"
[[ -z $tray_unchecked ]] || skip_test "$tray_unchecked"
