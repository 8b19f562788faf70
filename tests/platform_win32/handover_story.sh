#!/usr/bin/env bash
# qv217r-ctl.exe beside the running Windows program, under Wine on a private X display with its
# window open on the simulated receiver: an import is carried out by the running copy, so
# PROFILE 3 and APPLY keep it; an invalid file changes nothing and the tool says why; a reset
# goes through the running copy; two tools at once are both answered by it; with the LOAD
# PROFILE file dialog open an apply waits and is carried out once the dialog is cancelled. Then,
# started again while another program holds its request pipe's name, the program says so and
# the tool refuses.
# Usage: handover_story.sh WINE_RUN QV217R_CONFIG_EXE QV217R_CTL_EXE PIPE_SQUATTER_EXE SKIN_FOLDER
#   LINUX_CTL
set -euo pipefail

wine_run=$1 app=$2 win_ctl=$3 squatter=$4 skins=$5 linux_ctl=$6
source "$(dirname "$0")/../e2e/tray_desktop.sh"
need_tools Xvfb openbox trayer xdotool xwininfo perl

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
  tail -n 20 "$work"/*.log "$work"/*.err "${config:-$work}/config.ini" \
    "${config:-$work}/qv217r-config.log" 2>/dev/null || true
  exit 1
}

start_tray_desktop 700 739 >"$work/desktop.err" || fail "$(cat "$work/desktop.err")"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
export WINEPREFIX=$work/wine
"$wine_run" wineboot -i >"$work/wineboot.log" 2>&1 || fail "no Wine prefix"
config=$work/config

# The Windows tool; its lines may end in CR LF.
tool() { "$wine_run" "$win_ctl" --config-dir "Z:$config" "$@"; }
unix_lines() { tr -d '\r' <"$1"; }
# What the profile files hold, read by the Linux tool (it reads the files, never the program).
speed_of() {
  QV217R_POINTER_BACKEND=none "$linux_ctl" --config-dir "$config" profile show "$@" |
    sed -n 's/^pointer: speed \([0-9-]*\),.*/\1/p'
}
rate_of() {
  QV217R_POINTER_BACKEND=none "$linux_ctl" --config-dir "$config" profile show "$@" |
    sed -n 's/^polling rate: \([0-9]* Hz\).*/\1/p'
}
# What the running copy says the simulated mouse holds.
mouse_holds() {
  tool status >"$work/status.out" 2>&1 || return 1
  unix_lines "$work/status.out" | grep -qx "mouse holds: profile $1"
}
centre_in() {
  awk -F'[=,]' -v name="$2" -v dx="${3:-0}" -v dy="${4:-0}" \
    '$2 == name { print dx + $3 + int($5 / 2), dy + $4 + int($6 / 2); exit }' "$skins/$1"
}
page_origin=$(awk -F'[=,]' '$2 == "Page position" { print $3, $4; exit }' "$skins/skin_config.ini")
main_window() { xdotool search --onlyvisible --name "ZP402 wireless mouse Semaphore" | head -1; }
window_shown() { [[ -n $(main_window) ]]; }
click_control() { click_in skin_config.ini "$1"; }
click_page() {
  # shellcheck disable=SC2086
  click_in "$1" "$2" $page_origin
}
# Clicks control $2 of skin file $1, offset by ($3, $4) in the main window.
click_in() {
  local wid xy
  wid=$(main_window)
  xy=$(centre_in "$@")
  [[ -n $wid && -n $xy ]] || fail "no window or no control $2"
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
# A profile file with pointer speed 17: slot 3's default, changed and its checksum stored.
pointer_speed_17() {
  perl -e 'open(my $f, "+<", $ARGV[0]) or die; binmode $f; read($f, my $d, 1811) == 1811 or die;
    substr($d, 1795, 4) = pack("l<", 17); my $s = 0x3851;
    $s += ord(substr($d, $_, 1)) for 0 .. 1808; substr($d, 1809, 2) = pack("v", $s & 0xFFFF);
    seek($f, 0, 0); print $f $d; close($f) or die' "$1"
}
# Starts the program and waits for its window and its first download, after which config.ini
# names the active slot $2 (0-based).
start_program() {
  "$wine_run" "$app" --config-dir "Z:$config" --simulate >"$work/$1.log" 2>&1 &
  pids+=($!)
  # The window opens on the receiver's arrival; a second start opens it as well.
  if ! wait_for 300 window_shown; then
    timeout 60 "$wine_run" "$app" --config-dir "Z:$config" --simulate >"$work/opener.log" 2>&1 ||
      fail "a second start did not end"
    wait_for 100 window_shown || fail "the window did not open on the simulated receiver"
  fi
  wait_for 300 grep -q "^CurrentProfile=$2" "$config/config.ini" ||
    fail "the first download did not finish"
}

# The files exist before the start, as after any earlier run.
tool --simulate apply --slot 1 >"$work/seed.log" 2>&1 || fail "qv217r-ctl.exe apply --simulate failed"
mine=$work/mine.pro
tool profile export --slot 3 "Z:$mine" >>"$work/seed.log" 2>&1 || fail "export failed"
pointer_speed_17 "$mine"
default_speed=$(speed_of --slot 3)
[[ $(speed_of "$mine") == 17 && $default_speed != 17 ]] ||
  fail "the fixture holds speed $(speed_of "$mine"), the default $default_speed"

start_program app 0
click_control Profile3
# Slot 3 edited in the window (1000 Hz): an import the tool made behind the window's back would
# now lose against these edits on APPLY; one the running copy makes replaces them, as LOAD
# PROFILE does.
click_control Sensitivity
click_page skin_sensitivity.ini 1000Hz

# The story: imported while the window shows slot 3, then PROFILE 3 and APPLY.
tool profile import "Z:$mine" --slot 3 >"$work/import.out" 2>"$work/import.err" ||
  fail "import exited $?: $(cat "$work/import.err")"
unix_lines "$work/import.out" | grep -q '^imported .*mine\.pro into slot 3$' ||
  fail "import printed $(cat "$work/import.out")"
[[ $(speed_of --slot 3) == 17 ]] || fail "slot 3's file does not hold the imported speed"
click_control Profile3
click_control BUTTON_APPLY
wait_for 150 grep -q '^CurrentProfile=2' "$config/config.ini" || fail "APPLY did not make slot 3 active"
wait_for 150 mouse_holds 3 || fail "the mouse does not hold slot 3: $(cat "$work/status.out")"
[[ $(speed_of --slot 3) == 17 && $(rate_of --slot 3) == "500 Hz" ]] ||
  fail "APPLY wrote the window's slot 3 (speed $(speed_of --slot 3), $(rate_of --slot 3)) over the import"
echo "ok: an import while the window is open on slot 3 stays through PROFILE 3 and APPLY"

# An invalid file changes nothing, and the tool says why.
printf 'not a profile' >"$work/bad.pro"
cp "$config/config/Default3.pro" "$work/before.pro"
status=0
tool profile import "Z:$work/bad.pro" --slot 3 >"$work/bad.out" 2>"$work/bad.err" || status=$?
[[ $status == 1 ]] || fail "an invalid import exited $status: $(cat "$work/bad.out" "$work/bad.err")"
unix_lines "$work/bad.err" | grep -q '^qv217r-ctl: .*bad\.pro: .*; slot 3 is unchanged$' ||
  fail "an invalid import said: $(cat "$work/bad.err")"
cmp -s "$work/before.pro" "$config/config/Default3.pro" || fail "an invalid import changed slot 3"
echo "ok: an invalid file handed over changes nothing, and the tool says why"

# Reset through the running copy: the window's slot 3 goes back too, so APPLY keeps it.
tool profile reset --slot 3 >"$work/reset.out" 2>"$work/reset.err" ||
  fail "reset exited $?: $(cat "$work/reset.err")"
unix_lines "$work/reset.out" | grep -qx "slot 3 holds the default profile" ||
  fail "reset printed $(cat "$work/reset.out")"
# The file is replaced whole on each write: a new inode tells that APPLY wrote it.
before=$(stat -c %i "$config/config/Default3.pro")
click_control BUTTON_APPLY
wait_for 150 bash -c "[[ \$(stat -c %i '$config/config/Default3.pro') != $before ]]" ||
  fail "APPLY did not write slot 3"
[[ $(speed_of --slot 3) == "$default_speed" ]] || fail "slot 3 was not reset, or APPLY undid it"
echo "ok: reset through the running copy"

# Two tools at once: both are answered by the running copy (the tool alone finds no receiver).
# One waits while the other's profile goes to the mouse.
tool apply --slot 2 >"$work/two.out" 2>"$work/two.err" &
two=$!
tool apply --slot 4 >"$work/four.out" 2>"$work/four.err" &
four=$!
status=0
wait "$two" || status=$?
[[ $status == 0 ]] || fail "the first of two tools exited $status: $(cat "$work/two.out" "$work/two.err")"
wait "$four" || status=$?
[[ $status == 0 ]] || fail "the second of two tools exited $status: $(cat "$work/four.out" "$work/four.err")"
unix_lines "$work/two.out" | grep -qx 'slot 2 is the active profile; the mouse took it' ||
  fail "the first tool printed $(cat "$work/two.out")"
unix_lines "$work/four.out" | grep -qx 'slot 4 is the active profile; the mouse took it' ||
  fail "the second tool printed $(cat "$work/four.out")"
echo "ok: two tools at once are both answered by the running copy"

# With LOAD PROFILE's file dialog open, an apply waits ("busy") and is carried out on Cancel.
tool apply --slot 1 >"$work/one.out" 2>"$work/one.err" || fail "apply --slot 1: $(cat "$work/one.err")"
open_dialog() { xdotool search --onlyvisible --name '^Open$' 2>/dev/null | head -1; }
for _ in 1 2 3; do
  click_control Load
  wait_for 50 open_dialog && break
done
dialog=$(open_dialog)
[[ -n $dialog ]] || fail "LOAD PROFILE opened no file dialog"
# The tool asks again while the answer is "busy", for up to 30 s, then gives up with an error.
tool apply --slot 3 >"$work/waiting.out" 2>"$work/waiting.err" &
waiting=$!
sleep 4
kill -0 "$waiting" 2>/dev/null ||
  fail "apply did not wait for the file dialog: $(cat "$work/waiting.out" "$work/waiting.err")"
grep -q '^CurrentProfile=0' "$config/config.ini" || fail "an apply acted behind the file dialog"
# Cancel, from the keyboard.
xdotool windowactivate --sync "$dialog" 2>/dev/null || xdotool windowfocus --sync "$dialog"
xdotool key Escape
wait_for 50 bash -c "[[ -z \$(xdotool search --onlyvisible --name '^Open\$') ]]" ||
  fail "Cancel did not close the file dialog"
status=0
wait "$waiting" || status=$?
[[ $status == 0 ]] || fail "the waiting apply exited $status: $(cat "$work/waiting.err")"
unix_lines "$work/waiting.out" | grep -qx 'slot 3 is the active profile; the mouse took it' ||
  fail "the waiting apply printed $(cat "$work/waiting.out")"
grep -q '^CurrentProfile=2' "$config/config.ini" || fail "slot 3 is not active after the wait"
mouse_holds 3 || fail "the mouse does not hold slot 3: $(cat "$work/status.out")"
echo "ok: with LOAD PROFILE's file dialog open, apply --slot 3 waits and is carried out on Cancel"

# Destroy ends the running copy.
first_pid=$(xdotool getwindowpid "$(main_window)")
timeout 60 "$wine_run" "$app" --config-dir "Z:$config" Destroy >"$work/destroy.log" 2>&1 ||
  fail "Destroy did not end"
wait_for 100 bash -c "! kill -0 $first_pid" || fail "the running copy is still there after Destroy"

# Another program holds the request pipe's name before the start: the program says so in its
# log, and the tool refuses rather than work beside it.
"$wine_run" "$squatter" >"$work/squatter.log" 2>&1 &
pids+=($!)
wait_for 300 grep -q holding "$work/squatter.log" || fail "the pipe was not taken: $(cat "$work/squatter.log")"
start_program squatted 2
status=0
tool apply --slot 1 >"$work/refused.out" 2>"$work/refused.err" || status=$?
[[ $status != 0 ]] || fail "the tool worked beside the program: $(cat "$work/refused.out")"
unix_lines "$work/refused.err" | grep -q 'held by another program; nothing was done' ||
  fail "the refusal said: $(cat "$work/refused.out" "$work/refused.err")"
grep -q '^CurrentProfile=2' "$config/config.ini" || fail "the refused apply changed the active slot"
grep -q "request pipe's name is taken" "$config/qv217r-config.log" ||
  fail "the program did not say that its pipe's name is taken"
echo "ok: a pipe name taken before the start makes the tool refuse and say so"
echo PASS
