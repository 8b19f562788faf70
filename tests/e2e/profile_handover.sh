#!/usr/bin/env bash
# qv217r-ctl profile import and reset while qv217r-config runs with its window open: the running
# application does them, so its next APPLY keeps them; an invalid file changes nothing. A
# request that comes while the RESTORE TO DEFAULT warning is open waits until it closes, and the
# warning's OK resets the slot it was opened on; a tool killed while it waits leaves the
# application answering the next request and ending on Exit. A profile file copied into the
# folder meanwhile is taken in.
# Usage: profile_handover.sh QV217R_CONFIG QV217R_CTL SKIN_FOLDER
set -euo pipefail
app=$1
ctl=$2
skins=$3
source "$(dirname "$0")/tray_desktop.sh"
need_tools Xvfb trayer xdotool xwininfo perl

work=$(mktemp -d)
pids=()
trap tray_desktop_cleanup EXIT
fail() {
  echo "FAIL: $*"
  cat "$work"/*.log "$work"/*.err "${config:-$work}/config.ini" 2>/dev/null | tail -30
  exit 1
}

start_tray_desktop 610 649 >"$work/desktop.err" || fail "$(cat "$work/desktop.err")"
config=$work/config
tool() { "$ctl" --config-dir "$config" "$@"; }

centre_in() {
  awk -F'[=,]' -v name="$2" '$2 == name { print $3 + int($5 / 2), $4 + int($6 / 2); exit }' \
    "$skins/$1"
}
main_window() { xdotool search --onlyvisible --name "ZP402 wireless mouse Semaphore" | head -1; }
window_shown() { [[ -n $(main_window) ]]; }
# The skinned message box has no title: it is the application's window of its size.
message_shown() {
  local wid
  for wid in $(xdotool search --onlyvisible --pid "$first" 2>/dev/null); do
    if xdotool getwindowgeometry "$wid" | grep -q "Geometry: 520x240\$"; then
      echo "$wid"
      return 0
    fi
  done
  return 1
}
message_gone() { ! message_shown; }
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
click_control() { click_in "$(main_window)" "$(centre_in skin_config.ini "$1")" "$1"; }
# The pointer speed a profile file holds, as the tool shows it.
speed_of() { tool profile show "$@" | sed -n 's/^pointer: speed \([0-9-]*\),.*/\1/p'; }
# A profile file with pointer speed 17: slot 3's default, changed and its checksum stored.
pointer_speed_17() {
  perl -e 'open(my $f, "+<", $ARGV[0]) or die; binmode $f; read($f, my $d, 1811) == 1811 or die;
    substr($d, 1795, 4) = pack("l<", 17); my $s = 0x3851;
    $s += ord(substr($d, $_, 1)) for 0 .. 1808; substr($d, 1809, 2) = pack("v", $s & 0xFFFF);
    seek($f, 0, 0); print $f $d; close($f) or die' "$1"
}

# The files exist before the start, as after any earlier run.
tool apply --slot 1 --simulate >"$work/seed.log" 2>&1 || fail "qv217r-ctl apply --simulate failed"
mine=$work/mine.pro
tool profile export --slot 3 "$mine" >>"$work/seed.log" 2>&1 || fail "export failed"
pointer_speed_17 "$mine"
default_speed=$(speed_of --slot 3)
[[ $(speed_of "$mine") == 17 && $default_speed != 17 ]] ||
  fail "the fixture holds speed $(speed_of "$mine"), the default $default_speed"

"$app" --config-dir "$config" --simulate >"$work/app.log" 2>&1 &
first=$!
pids+=($first)
wait_for 150 window_shown || fail "the window did not open on the simulated receiver"
sleep 1
click_control Profile3

# The story: imported while the window shows slot 3, then PROFILE 3 and APPLY.
tool profile import "$mine" --slot 3 >"$work/import.out" 2>"$work/import.err" ||
  fail "import exited $?: $(cat "$work/import.err")"
grep -qx "imported $mine into slot 3" "$work/import.out" || fail "import printed $(cat "$work/import.out")"
[[ $(speed_of --slot 3) == 17 ]] || fail "slot 3's file does not hold the imported speed"
click_control Profile3
click_control BUTTON_APPLY
wait_for 100 grep -q '^CurrentProfile=2' "$config/config.ini" || fail "APPLY did not make slot 3 active"
sleep 1
[[ $(speed_of --slot 3) == 17 ]] || fail "APPLY wrote the window's older slot 3 over the import"
echo "ok: an import while the window is open on slot 3 stays through PROFILE 3 and APPLY"

# An invalid file changes nothing, and the tool says why.
printf 'not a profile' >"$work/bad.pro"
cp "$config/config/Default3.pro" "$work/before.pro"
status=0
tool profile import "$work/bad.pro" --slot 3 >"$work/bad.out" 2>"$work/bad.err" || status=$?
[[ $status == 1 ]] || fail "an invalid import exited $status"
grep -q "^qv217r-ctl: $work/bad.pro: .*; slot 3 is unchanged\$" "$work/bad.err" ||
  fail "an invalid import said: $(cat "$work/bad.err")"
cmp -s "$work/before.pro" "$config/config/Default3.pro" || fail "an invalid import changed slot 3"
echo "ok: an invalid file handed over changes nothing, and the tool says why"

# Reset through the running copy: the window's slot 3 goes back too, so APPLY keeps it.
tool profile reset --slot 3 >"$work/reset.out" 2>"$work/reset.err" ||
  fail "reset exited $?: $(cat "$work/reset.err")"
grep -qx "slot 3 holds the default profile" "$work/reset.out" || fail "reset printed $(cat "$work/reset.out")"
click_control BUTTON_APPLY
sleep 2
[[ $(speed_of --slot 3) == "$default_speed" ]] || fail "slot 3 was not reset, or APPLY undid it"
echo "ok: reset through the running copy"

# Slots 1 and 3 both with speed 17; RESTORE TO DEFAULT's warning open on PROFILE 1.
tool profile import "$mine" --slot 1 >/dev/null 2>"$work/import1.err" || fail "$(cat "$work/import1.err")"
tool profile import "$mine" --slot 3 >/dev/null 2>"$work/import3.err" || fail "$(cat "$work/import3.err")"
click_control Profile1
click_control Reset
wait_for 50 message_shown || fail "RESTORE TO DEFAULT showed no warning"
tool apply --slot 3 >"$work/waiting.out" 2>"$work/waiting.err" &
waiting=$!
pids+=($waiting)
# Started directly, so that its own process is the one killed.
"$ctl" --config-dir "$config" apply --slot 2 >/dev/null 2>&1 &
killed=$!
pids+=($killed)
sleep 2
kill -0 "$waiting" 2>/dev/null || fail "apply did not wait for the warning: $(cat "$work/waiting.out" "$work/waiting.err")"
kill -9 "$killed"
wait "$killed" 2>/dev/null || true
grep -q '^CurrentProfile=2' "$config/config.ini" || fail "a request acted behind the warning"
click_in "$(message_shown)" "$(centre_in skin_message.ini BUTTON_OK)" BUTTON_OK
wait_for 50 message_gone || fail "OK did not close the warning"
status=0
wait "$waiting" || status=$?
[[ $status == 0 ]] || fail "the waiting apply exited $status: $(cat "$work/waiting.err")"
grep -qx 'slot 3 is the active profile; the mouse took it' "$work/waiting.out" ||
  fail "the waiting apply printed $(cat "$work/waiting.out")"
[[ $(speed_of --slot 1) == "$default_speed" ]] || fail "OK did not reset slot 1"
[[ $(speed_of --slot 3) == 17 ]] || fail "OK reset slot 3"
grep -q '^CurrentProfile=2' "$config/config.ini" || fail "slot 3 is not active after the wait"
echo "ok: apply --slot 3 waits for the warning, whose OK resets slot 1"

# The killed tool's request was dropped: slot 2 never became active, and the next request is
# answered.
tool follow status >"$work/follow.out" 2>"$work/follow.err" ||
  fail "the request after a killed tool was not answered: $(cat "$work/follow.err")"
grep -q '^CurrentProfile=2' "$config/config.ini" || fail "the killed tool's apply was carried out later"
echo "ok: after a tool killed while waiting, the next request is answered"

# A profile file copied into the folder while the application runs is taken in: APPLY on that
# slot writes the copy, not the window's older profile.
cp "$mine" "$config/config/Default4.pro"
sleep 0.5
click_control Profile4
click_control BUTTON_APPLY
wait_for 100 grep -q '^CurrentProfile=3' "$config/config.ini" || fail "APPLY did not make slot 4 active"
sleep 1
[[ $(speed_of --slot 4) == 17 ]] || fail "APPLY wrote the window's older slot 4 over the copied file"
echo "ok: a profile file copied in while the application runs is reloaded"

# Exit from the tray menu ends the program.
tray=$(xwininfo -root -tree | awk '/\("qv217r-config" "qv217r-config"\)/ && /22x/ { print $1; exit }')
[[ -n $tray ]] || fail "no tray icon"
xdotool mousemove --window "$tray" 10 10 click 3
sleep 0.8
# The menu opens with nothing chosen: Up goes to its last entry, Exit.
xdotool key Up
sleep 0.2
xdotool key Return
wait_for 100 bash -c "! kill -0 $first 2>/dev/null" || fail "Exit did not end the program"
echo "ok: Exit ends the program"
echo PASS
