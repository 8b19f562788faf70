#!/usr/bin/env bash
# The Windows tray application through a user's session, under Wine on a private X display
# with a window manager and a tray host: the taskbar lists the program by its title while the
# window is open and not at all while it sits in the tray; with the tray menu open, the
# download after a resume from sleep runs and ends; in the profile dialog Return is OK and
# Escape is Cancel while the name field has the keys; at logoff every window lets the session
# end at once.
# Usage: session_story.sh WINE_RUN QV217R_CONFIG_EXE QV217R_CTL_EXE PROBE_EXE SKIN_FOLDER LINUX_CTL
set -euo pipefail

wine_run=$1 app=$2 win_ctl=$3 probe_exe=$4 skins=$5 linux_ctl=$6
# shellcheck source=../e2e/tray_desktop.sh
source "$(dirname "$0")/../e2e/tray_desktop.sh"
need_tools Xvfb openbox trayer xdotool xwininfo xprop

# Wine's tray host sometimes docks an icon that then gets no pointer event at all (a race of
# Wine's with the tray host): the story is told again in a new prefix, up to three times.
attempts=3
if [[ -z ${QV_STORY_ATTEMPT:-} ]]; then
  for ((attempt = 1; attempt <= attempts; attempt++)); do
    status=0
    QV_STORY_ATTEMPT=$attempt "$0" "$@" || status=$?
    [[ $status == 75 ]] || exit "$status"
    echo "note: Wine's tray host took no clicks in attempt $attempt; again in a new prefix"
  done
  skip_test "Wine's tray host took no clicks on the docked icon in $attempts fresh prefixes"
fi

work=$(mktemp -d)
pids=()
story_cleanup() {
  if [[ -n ${WINEPREFIX:-} ]]; then WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null || true; fi
  tray_desktop_cleanup
}
trap story_cleanup EXIT

fail() {
  echo "FAIL: $*"
  cat "$work"/*.log 2>/dev/null | tail -20
  exit 1
}

start_tray_desktop 740 779 >"$work/desktop.err" || fail "$(cat "$work/desktop.err")"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
export WINEPREFIX=$work/wine
WINEDEBUG=+systray "$wine_run" wineboot -i >"$work/wineboot.log" 2>&1 || fail "no Wine prefix"
config=$work/config

title="Ostravel PERIDOX Mouse Wireless"
caption="ZP402 wireless mouse Semaphore"
probe() { "$wine_run" "$probe_exe" TForm1 "$caption" "$@" 2>>"$work/probe.log" | tr -d '\r'; }
main_window() { xdotool search --onlyvisible --name "^$caption\$" | head -1; }
window_shown() { [[ -n $(main_window) ]]; }
window_hidden() { [[ -z $(main_window) ]]; }
titled() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
centre() {
  awk -F'[=,]' -v name="$2" '$2 == name { print $3 + int($5 / 2), $4 + int($6 / 2); exit }' \
    "$skins/$1"
}
press() {
  xdotool mousedown 1
  sleep 0.1
  xdotool mouseup 1
}
click_in() {
  local wid=$1 xy
  xy=$(centre "$2" "$3")
  [[ -n $wid && -n $xy ]] || fail "no window or no control $3"
  xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid"
  # shellcheck disable=SC2086
  xdotool mousemove --window "$wid" $xy
  sleep 0.2
  press
  sleep 0.3
}
tray_icon() {
  xwininfo -root -tree | awk '
    { indent = match($0, /[^ ]/) }
    /"panel": \("panel" "trayer"\)/ { panel = indent; next }
    panel && indent <= panel { panel = 0 }
    panel && !found && /\("explorer.exe" "explorer.exe"\)/ && !/ 1x1\+/ { print $1; found = 1 }'
}
menu_window() {
  xwininfo -root -tree | awk -v caption="$caption" '/\("qv217r-config.exe" "qv217r-config.exe"\)/ &&
    !/ 1x1\+/ && index($0, caption) == 0 { print $1; exit }'
}
menu_shown() { [[ -n $(menu_window) ]]; }
menu_gone() { [[ -z $(menu_window) ]]; }
profile_files_stamp() { stat -c %Y.%y "$config"/config/Default*.pro 2>/dev/null | md5sum; }
slot_name() {
  QV217R_POINTER_BACKEND=none "$linux_ctl" --config-dir "$config" profile show --slot 1 --json |
    sed -n 's/.*"name": "\([^"]*\)".*/\1/p' | head -1
}

echo "start: wine qv217r-config.exe --simulate Hide"
WINEDEBUG=+systray "$wine_run" "$app" --config-dir "Z:$config" --simulate Hide >"$work/app.log" 2>&1 &
pids+=($!)
wait_for 300 tray_icon || fail "no tray icon in the tray host"
# The receiver's arrival writes its profile to the mouse first.
wait_for 300 bash -c "ls '$config'/config/Default5.pro" || fail "the profiles were not written"
sleep 3

# In the tray only: the taskbar lists nothing of the program.
listed=$(probe taskbar) || fail "the probe found no program: $(cat "$work/probe.log")"
[[ -z $listed ]] || fail "the taskbar lists '$listed' while the program sits in the tray"
echo "ok: in the tray the program has no taskbar button"

# The tray menu stays open while the system says it resumed: the download after the resume
# writes the profiles and ends with the menu still open (the tool's request is then refused
# for the open menu, not for a download).
before=$(profile_files_stamp)
# The tray takes no clicks for a while after the start (Wine's tray host settles): tried for a
# minute.
menu_opened=0
deadline=$((SECONDS + 60))
while ((SECONDS < deadline)); do
  xdotool mousemove --window "$(tray_icon)" 8 8 || fail "the tray icon went away"
  sleep 0.2
  xdotool mousedown 3
  sleep 0.1
  xdotool mouseup 3
  if wait_for 20 menu_shown; then
    menu_opened=1
    break
  fi
done
if [[ $menu_opened == 0 ]]; then
  grep -qE 'tray_icon_wndproc hwnd=[0-9A-Fa-f]+, msg=0x20[1-9a-f]$' "$work/wineboot.log" "$work/app.log" &&
    fail "the tray host took the clicks, and the icon's context menu did not open"
  exit 75
fi
echo "ok: the tray menu is open"
sleep 1
probe resume || fail "the resume could not be told: $(cat "$work/probe.log")"
changed() { [[ $(profile_files_stamp) != "$before" ]]; }
wait_for 150 changed || fail "the download after the resume did not run while the tray menu was open"
menu_shown || fail "the tray menu closed before the download ran"
answer=$(timeout 90 "$wine_run" "$win_ctl" --config-dir "Z:$config" follow on 2>&1 | tr -d '\r') &&
  fail "the tool's request was carried out while the tray menu was open: $answer"
grep -q "waits for an answer" <<<"$answer" ||
  fail "while the tray menu is open the tool's request is refused with: $answer"
menu_shown || fail "the tray menu closed before the tool's request was answered"
echo "ok: with the tray menu open, the resume's download ran to its end"
xdotool key Escape
wait_for 30 menu_gone || { xdotool mousemove 5 900 && press; }
wait_for 30 menu_gone || fail "the tray menu did not close"

# A second start opens the window: the taskbar lists the program by its title, and the window
# that carries the caption a second start looks for is not on it.
timeout 60 "$wine_run" "$app" --config-dir "Z:$config" --simulate >"$work/second.log" 2>&1 ||
  fail "the second start did not end"
wait_for 100 window_shown || fail "the running copy did not open its window"
sleep 1
listed=$(probe taskbar)
[[ $listed == "$title" ]] || fail "the taskbar lists '$listed' for the open window"
# Under Wine the taskbar is the X desktop's: the window manager's clients without
# _NET_WM_STATE_SKIP_TASKBAR.
x_listed=""
for id in $(xprop -root _NET_CLIENT_LIST | sed 's/.*# //; s/,//g'); do
  props=$(xprop -id "$id" WM_CLASS _NET_WM_STATE _NET_WM_NAME 2>/dev/null) || continue
  grep -q '"qv217r-config.exe"' <<<"$props" || continue
  grep -q _NET_WM_STATE_SKIP_TASKBAR <<<"$props" && continue
  x_listed+=$(sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p' <<<"$props")$'\n'
done
[[ $x_listed == "$title"$'\n' ]] || fail "the X taskbar lists: $x_listed"
echo "ok: with the window open, the taskbar shows one button, titled '$title'"

# The profile dialog: Return in the name field is OK, and the name reaches the profile's file
# with the next APPLY; Escape is Cancel and changes nothing.
edit_name() {
  local dialog
  for _ in 1 2 3 4 5; do
    click_in "$(main_window)" skin_config.ini Edit
    wait_for 30 titled "GAME PROFILE" && break
  done
  dialog=$(titled "GAME PROFILE")
  [[ -n $dialog ]] || fail "Edit did not open the profile dialog"
  sleep 0.5
  xdotool key End
  xdotool key --repeat 32 --delay 20 BackSpace
  xdotool type --delay 60 "$1"
  sleep 0.3
  xdotool key "$2"
  wait_for 50 bash -c "[[ -z \$(xdotool search --onlyvisible --name '^GAME PROFILE\$') ]]" ||
    fail "$2 in the name field did not close the profile dialog"
}
apply_and_wait() {
  local stamp
  stamp=$(profile_files_stamp)
  click_in "$(main_window)" skin_config.ini BUTTON_APPLY
  wait_for 100 bash -c "[[ \$(stat -c %Y.%y '$config'/config/Default*.pro | md5sum) != '$stamp' ]]" ||
    fail "APPLY did not write the profiles"
}
edit_name Arena Return
apply_and_wait
[[ $(slot_name) == Arena ]] || fail "slot 1 is named '$(slot_name)' after Return on Arena"
echo "ok: Return in the profile dialog's name field is OK: slot 1 is named Arena"
edit_name Other Escape
apply_and_wait
[[ $(slot_name) == Arena ]] || fail "slot 1 is named '$(slot_name)' after Escape on Other"
echo "ok: Escape in the profile dialog's name field is Cancel: slot 1 keeps its name"

# Logoff: every window of the program lets the session end at once, and the program's files
# are whole after Windows ends the process.
pid=$(xdotool getwindowpid "$(main_window)")
held=$(probe endsession) || fail "the session's end was held up: $held $(cat "$work/probe.log")"
wait_for 100 bash -c "! kill -0 $pid" || fail "the program is still there after the session's end"
grep -q '^CurrentProfile=0' "$config/config.ini" || fail "config.ini lost its CurrentProfile"
[[ $(slot_name) == Arena ]] || fail "slot 1 is not readable after the session's end"
echo "ok: at logoff every window lets the session end at once"
