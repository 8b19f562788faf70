#!/usr/bin/env bash
# The tray application while the virtual receiver floods it with DPI-level reports (10,000 a
# second for ten seconds): how fast a click is handled during the flood, how its resident
# memory moves, and whether the level of the last report is the one recorded afterwards.
# Needs root and /dev/fuse for the virtual receiver, Xvfb, trayer and xdotool.
# Usage: bench/app_flood.sh [build folder] [rate] [seconds]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
rate=${2:-10000}
seconds=${3:-10}
app=$build/app/qv217r-config
receiver=$build/tools/virtual-receiver/virtual-receiver
for f in "$app" "$receiver"; do [[ -x $f ]] || { echo "no executable at $f"; exit 1; }; done
for tool in Xvfb trayer xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing"; exit 1; }
done
[[ -w /dev/fuse ]] || { echo "the virtual receiver needs /dev/fuse"; exit 1; }

work=$(mktemp -d)
pids=()
source "$root/tests/e2e/tray_desktop.sh"
trap tray_desktop_cleanup EXIT
start_tray_desktop 250 299

mkdir -p "$work/vr"
"$receiver" --base "$work/vr" >"$work/receiver.log" 2>&1 &
pids+=($!)
send() { "$receiver" --base "$work/vr" --send "$1"; }
wait_for 100 send "state 0" || { echo "the virtual receiver did not start"; cat "$work/receiver.log"; exit 1; }

QV217R_HIDRAW_DIR=$work/vr/dev "$app" --config-dir "$work/config" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)
main_window() { xdotool search --onlyvisible --name "ZP402 wireless mouse Semaphore" | head -1; }
window_shown() { [[ -n $(main_window) ]]; }
wait_for 200 window_shown || { echo "the main window did not open"; cat "$work/app.log"; exit 1; }
sleep 1

rss_kib() { awk '/^VmRSS/ { print $2 }' "/proc/$app_pid/status"; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
# Windows being mapped, as the X server reports them: searching the window tree instead
# takes longer than the latency to be measured.
xev -root -event substructure >"$work/xev.log" 2>&1 &
pids+=($!)
maps() { grep -c '^MapNotify' "$work/xev.log" || true; }

# A click on the bare desktop closes an open menu, as a hand closes it; a key would go to
# whichever window has the focus, and without a window manager that need not be the menu.
close_menu() {
  xdotool mousemove 5 990
  sleep 0.05
  xdotool mousedown 1
  sleep 0.1
  xdotool mouseup 1
  sleep 0.2
}

# One click on the Language control, held as a hand holds it: the time from the release to
# the mapping of its menu, which is then closed again. Prints milliseconds, or "timeout" after
# two seconds.
click_latency() {
  local wid before released
  wid=$(main_window)
  xdotool windowfocus --sync "$wid" mousemove --window "$wid" 884 18
  sleep 0.05
  before=$(maps)
  xdotool mousedown 1
  sleep 0.1
  xdotool mouseup 1
  released=$(now_ms)
  while (( $(now_ms) - released < 2000 )); do
    if (( $(maps) > before )); then
      echo $(( $(now_ms) - released ))
      close_menu
      return
    fi
    sleep 0.002
  done
  echo timeout
  close_menu
}

idle_click=$(click_latency)
rss_before=$(rss_kib)
send "flood 0 $rate $seconds" >"$work/flood.out" &
flood=$!
clicks=()
rss=()
sleep 0.5
while kill -0 "$flood" 2>/dev/null; do
  clicks+=("$(click_latency)")
  rss+=("$(rss_kib)")
  sleep 0.3
done
wait "$flood" || true
answer=$(cat "$work/flood.out")
last=${answer##*last level }
# The level the mouse reported last, as the application records it.
drain_start=$(now_ms)
recorded() { grep -qx "DPI=$last" "$work/config/currentDpi.ini"; }
if wait_for 300 recorded; then drain="$(( $(now_ms) - drain_start )) ms"; else drain="not within 30 s"; fi
sleep 1
rss_after=$(rss_kib)
max_rss=$(printf '%s\n' "${rss[@]}" "$rss_before" | sort -n | tail -1)
max_click=$(printf '%s\n' "${clicks[@]}" | sort -n | tail -1)

echo "flood: $answer"
echo "click to menu, idle: ${idle_click} ms; during the flood: ${clicks[*]} ms (max ${max_click}; target < 200)"
echo "resident memory: before ${rss_before} KiB, max during ${max_rss} KiB, after ${rss_after} KiB"
echo "last level ${last} recorded in currentDpi.ini: ${drain} after the flood ended"
