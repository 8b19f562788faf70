#!/usr/bin/env bash
# The tray application's main window on an X screen at 100 % and at 200 % (QT_SCALE_FACTOR=2),
# grabbed as the X server shows it: at 200 % it is twice the size in screen pixels and shows the
# skin's @2x pictures pixel for pixel, not the 100 % window enlarged; only the boxes where text
# is drawn are left out. The 100 % window is held to the 1x pictures the same way.
# Usage: scale_story.sh QV217R_CONFIG SKIN_FOLDER CHECKER OUT_FOLDER
set -euo pipefail

app=$1 skins=$2 checker=$3 out=$4
# shellcheck source=tray_desktop.sh
source "$(dirname "$0")/tray_desktop.sh"
need_tools Xvfb xdotool import

work=$(mktemp -d)
pids=()
trap tray_desktop_cleanup EXIT
fail() {
  echo "FAIL: $*"
  tail -n 20 "$work"/*.log 2>/dev/null || true
  exit 1
}

# Room for the window at 200 % (the later -screen wins); start_xvfb passes them on.
# shellcheck disable=SC2034
xvfb_args=(-screen 0 2600x1700x24)
start_xvfb 780 819 >"$work/desktop.err" || fail "$(cat "$work/desktop.err")"
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$out"
mkdir -m 700 "$XDG_RUNTIME_DIR"
main_window() { xdotool search --onlyvisible --name '^ZP402 wireless mouse Semaphore$' | head -1; }
window_shown() { [[ -n $(main_window) ]]; }

# Without a tray host the program opens its window at once; grabbed once it has settled, with
# the pointer away from it, then the program is ended.
for scale in 1 2; do
  QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale "$app" --config-dir "$work/config$scale" --simulate \
    >"$work/app$scale.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  wait_for 300 window_shown || fail "the program at scale $scale did not open its window"
  xdotool mousemove 2590 1690
  sleep 3
  import -window "$(main_window)" "$out/window@$scale.png"
  kill "$pid"
  wait_for 100 bash -c "! kill -0 $pid 2>/dev/null" || fail "the program at scale $scale did not end"
  result=$("$checker" "$out/window@$scale.png" "$skins" "$scale" "$out/differing@$scale.png") ||
    fail "at scale $scale: $result (see $out/differing@$scale.png)"
  echo "ok: at scale $scale the window shows the scale's pictures: $result"
done
