#!/usr/bin/env bash
# The Windows program's main window as a screen reader meets it under Wine: an MSAA client in a
# process of its own lists the window's controls by role and name through
# AccessibleObjectFromWindow, PROFILE 3 and APPLY pressed by their default action put slot 3 on
# the simulated mouse, and a DPI level's slider is read and set through its value; then the
# keyboard alone (Tab, Space, Return) picks PROFILE 4 and applies it, the focus followed
# through MSAA.
# Usage: access_story.sh WINE_RUN QV217R_CONFIG_EXE ACCESS_PROBE_EXE
set -euo pipefail

wine_run=$1 app=$2 probe=$3
source "$(dirname "$0")/../e2e/tray_desktop.sh"
need_tools Xvfb openbox trayer xdotool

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
  tail -n 20 "$work"/*.log "${config:-$work}/config.ini" 2>/dev/null || true
  exit 1
}

start_tray_desktop 261 280 >"$work/desktop.err" || fail "$(cat "$work/desktop.err")"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
export WINEPREFIX=$work/wine
"$wine_run" wineboot -i >"$work/wineboot.log" 2>&1 || fail "no Wine prefix"
config=$work/config

title="ZP402 wireless mouse Semaphore"
"$wine_run" "$app" --config-dir "Z:$config" --simulate >"$work/app.log" 2>&1 &
pids+=($!)
main_window() { xdotool search --onlyvisible --name "$title" | head -1; }
wait_for 300 main_window || fail "the window did not open on the receiver's arrival"
# The first download at arrival makes slot 1 the active one.
wait_for 300 grep -q '^CurrentProfile=0' "$config/config.ini" ||
  fail "the first download did not finish"

"$wine_run" "$probe" "$title" >"$work/names.raw" 2>"$work/probe.log" ||
  fail "no accessible object: $(cat "$work/probe.log")"
# The probe's C library ends its lines in CR LF.
tr -d '\r' <"$work/names.raw" >"$work/names.txt"
# MSAA's roles: 37 page tab, 41 static text, 43 push button, 45 radio button. The pictures'
# names come from the language tables.
expected=(
  "37	BUTTON ASSIGN" "37	SENSITIVITY" "37	SUPPORT" "43	BUTTON 1: Left Click"
  "43	Website" "43	Minimize" "43	Close" "43	New profile" "43	Edit profile"
  "45	PROFILE 1" "45	PROFILE 3" "45	PROFILE 5" "43	OK" "43	APPLY" "43	CANCEL"
)
for line in "${expected[@]}"; do
  grep -qxF "$line" "$work/names.txt" || fail "no \"$line\" among: $(cat "$work/names.txt")"
done
# Every control is named.
if grep -qP '^\d+\t$' "$work/names.txt"; then fail "unnamed controls: $(cat "$work/names.txt")"; fi
echo "ok: the main window's controls are named with their roles: $(wc -l <"$work/names.txt") of them"

"$wine_run" "$probe" "$title" "PROFILE 3" >/dev/null 2>"$work/probe.log" ||
  fail "PROFILE 3 could not be pressed: $(cat "$work/probe.log")"
sleep 0.5
grep -q '^CurrentProfile=0' "$config/config.ini" || fail "choosing a profile applied it"
"$wine_run" "$probe" "$title" "APPLY" >/dev/null 2>"$work/probe.log" ||
  fail "APPLY could not be pressed: $(cat "$work/probe.log")"
wait_for 150 grep -q '^CurrentProfile=2' "$config/config.ini" ||
  fail "slot 3 did not go to the mouse: $(grep CurrentProfile "$config/config.ini")"
echo "ok: PROFILE 3 and APPLY by their default actions put slot 3 on the mouse"

controls() { "$wine_run" "$probe" "$title" 2>"$work/probe.log" | tr -d '\r'; }
"$wine_run" "$probe" "$title" "SENSITIVITY" >/dev/null 2>"$work/probe.log" ||
  fail "the Sensitivity tab could not be pressed: $(cat "$work/probe.log")"
# MSAA's role 51 is a slider; its value is the level's step.
slider_value() { controls | awk -F'\t' '$1 == 51 && $2 == "Level 1 DPI" { print $3; exit }'; }
slider_shown() { [[ -n $(slider_value) ]]; }
wait_for 50 slider_shown || fail "no slider Level 1 DPI: $(controls)"
current=$(slider_value)
new=$(((current + 1) % 3))
"$wine_run" "$probe" "$title" "Level 1 DPI=$new" >/dev/null 2>"$work/probe.log" ||
  fail "Level 1 DPI could not be set: $(cat "$work/probe.log")"
now=$(slider_value)
[[ $now == "$new" ]] || fail "Level 1 DPI reads $now after setting $new (was $current)"
echo "ok: the Level 1 DPI slider reads $current and is set to $new through its value"

# The keyboard alone: Tab moves the focus through the controls, Space picks a profile and
# Return on APPLY applies it.
focused() { controls | awk -F'\t' '$1 == "focus" { print $2; exit }'; }
wid=$(main_window)
xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid"
tab_to() {
  local i
  for ((i = 0; i < 60; i++)); do
    [[ $(focused) == "$1" ]] && return 0
    xdotool key Tab
    sleep 0.2
  done
  return 1
}
tab_to "PROFILE 4" || fail "Tab never reached PROFILE 4 (focus on \"$(focused)\")"
xdotool key space
sleep 0.5
tab_to "APPLY" || fail "Tab never reached APPLY (focus on \"$(focused)\")"
xdotool key Return
wait_for 150 grep -q '^CurrentProfile=3' "$config/config.ini" ||
  fail "Space on PROFILE 4 and Return on APPLY did not apply slot 4: $(grep CurrentProfile "$config/config.ini")"
echo "ok: with the keyboard alone, PROFILE 4 and APPLY put slot 4 on the mouse"
