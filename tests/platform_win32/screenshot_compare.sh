#!/usr/bin/env bash
# The Buttons page as the Windows program draws it under Wine next to the Linux program's, on
# one private X display with a window manager and a tray host, both on the simulated receiver
# with fresh settings: the two pictures are the same size and differ only inside the skin's
# controls, where the texts are drawn (each system draws text with its own renderer).
# Usage: screenshot_compare.sh WINE_RUN QV217R_CONFIG_EXE SKIN_FOLDER LINUX_APP OUT_FOLDER
set -euo pipefail

wine_run=$1 app=$2 skins=$3 linux_app=$4 out=$5
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../e2e/tray_desktop.sh
source "$here/../e2e/tray_desktop.sh"
need_tools Xvfb openbox trayer xdotool import convert compare

work=$(mktemp -d)
pids=()
trap tray_desktop_cleanup EXIT
# shellcheck source=private_wine.sh
source "$here/private_wine.sh"
fail() {
  echo "FAIL: $*"
  tail -n 20 "$work"/*.log 2>/dev/null || true
  exit 1
}

start_tray_desktop 520 559 >"$work/desktop.err" || fail "$(cat "$work/desktop.err")"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
mkdir -p "$out"
main_window() { xdotool search --onlyvisible --name '^ZP402 wireless mouse Semaphore$' | head -1; }
window_shown() { [[ -n $(main_window) ]]; }

# The window once it has opened and settled, then the program ended.
shoot() {
  local name=$1 pid=$2 wid
  wait_for 300 window_shown || fail "the $name program did not open its window"
  wid=$(main_window)
  # The pointer away from the window: nothing is hovered.
  xdotool mousemove 1590 990
  sleep 2
  import -window "$wid" "$out/$name.png"
  kill "$pid" 2>/dev/null || true
  wait_for 100 bash -c "! kill -0 $pid 2>/dev/null" || kill -9 "$pid" 2>/dev/null || true
  wait_for 100 bash -c '[[ -z $(xdotool search --onlyvisible --name "^ZP402 wireless mouse Semaphore\$") ]]' ||
    fail "the $name program's window stayed"
}

QT_QPA_PLATFORM=xcb "$linux_app" --config-dir "$work/linux" --simulate >"$work/linux.log" 2>&1 &
pids+=($!)
shoot linux $!

private_wine || fail "no Wine prefix"
"$wine_run" "$app" --config-dir "Z:$work/windows" --simulate >"$work/windows.log" 2>&1 &
pids+=($!)
shoot windows $!

size() { identify -format '%wx%h' "$1"; }
[[ $(size "$out/linux.png") == $(size "$out/windows.png") ]] ||
  fail "the windows differ in size: $(size "$out/linux.png") and $(size "$out/windows.png")"

# Every control's box of the main skin and of the Buttons page (at the page's place), except the
# page's own box, which holds the whole page.
boxes() {
  awk -F'[=,]' '/^[0-9]+=/ && $2 != "Page position" && NF >= 6 { print $3, $4, $5, $6 }' \
    "$skins/skin_config.ini"
  read -r px py < <(awk -F'[=,]' '$2 == "Page position" { print $3, $4; exit }' "$skins/skin_config.ini")
  awk -F'[=,]' -v px="$px" -v py="$py" '/^[0-9]+=/ && NF >= 6 { print px + $3, py + $4, $5, $6 }' \
    "$skins/skin_main_control.ini"
}
draw=()
while read -r x y w h; do
  draw+=(-draw "rectangle $x,$y $((x + w - 1)),$((y + h - 1))")
done < <(boxes)

# The differing pixels, with the controls' boxes blacked out: none may remain.
compare -metric AE "$out/linux.png" "$out/windows.png" -compose src -highlight-color white \
  -lowlight-color black "$out/difference.png" 2>"$work/all.txt" || true
convert "$out/difference.png" -fill black "${draw[@]}" "$out/outside.png"
outside=$(convert "$out/outside.png" -threshold 50% -format '%[fx:int(mean*w*h+0.5)]' info:)
echo "pixels differing in all: $(cat "$work/all.txt"); outside the controls: $outside"
[[ $outside == 0 ]] || fail "$outside pixels differ outside the controls (see $out/outside.png)"
# The texts themselves differ (two renderers), but not the whole window.
total=$(identify -format '%[fx:w*h]' "$out/linux.png")
[[ $(cat "$work/all.txt" | cut -d' ' -f1 | cut -d. -f1) -lt $((total / 4)) ]] ||
  fail "more than a quarter of the window differs"
echo "ok: the Buttons page under Wine differs from the Linux one only where text is drawn"
