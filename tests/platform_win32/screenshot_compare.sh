#!/usr/bin/env bash
# The Buttons page as the Windows program draws it under Wine next to the Linux program's, on
# one private X display with a window manager and a tray host, both on the simulated receiver
# with fresh settings: the two pictures are the same size and differ only in the boxes where
# the skin's texts are drawn (each system draws text with its own renderer).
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

# The boxes where text is drawn, and nothing else: a control with a font (name,x,y,w,h,size,flags)
# lays its text out across its box; a control with a text box gives it after its own box (a 1x1
# text box is none; the Buttons page's sit at the page's place); the version line and the
# profile caption are labels. Pictures and the rest of every control are compared whole.
text_boxes() {
  awk -F'[=,]' '/^[0-9]+=/ {
    if (NF == 8 || $2 == "Software Version" || $2 == "Caption Game Profile") print $3, $4, $5, $6
    else if (NF == 10 && ($9 > 1 || $10 > 1)) print $7, $8, $9, $10 }' "$skins/skin_config.ini"
  read -r px py < <(awk -F'[=,]' '$2 == "Page position" { print $3, $4; exit }' "$skins/skin_config.ini")
  awk -F'[=,]' -v px="$px" -v py="$py" '/^[0-9]+=/ && NF == 10 && ($9 > 1 || $10 > 1) {
    print px + $7, py + $8, $9, $10 }' "$skins/skin_main_control.ini"
}
draw=()
text_area=0
count=0
while read -r x y w h; do
  count=$((count + 1))
  draw+=(-draw "rectangle $x,$y $((x + w - 1)),$((y + h - 1))")
  text_area=$((text_area + w * h))
done < <(text_boxes)
total=$(identify -format '%[fx:w*h]' "$out/linux.png")
echo "text boxes: $count, $text_area of $total pixels ($((100 * text_area / total)) %)"

# The differing pixels with the text boxes blacked out. Anti-aliasing where a text's edge
# touches its box may differ by a few pixels each; a picture or a background left out differs
# by thousands.
allowed=300
compare -metric AE "$out/linux.png" "$out/windows.png" -compose src -highlight-color white \
  -lowlight-color black "$out/difference.png" 2>"$work/all.txt" || true
convert "$out/difference.png" -fill black "${draw[@]}" "$out/outside.png"
outside=$(convert "$out/outside.png" -threshold 50% -format '%[fx:int(mean*w*h+0.5)]' info:)
echo "pixels differing in all: $(cat "$work/all.txt"); outside the text boxes: $outside (at most $allowed)"
((outside <= allowed)) ||
  fail "$outside pixels differ outside the text boxes (see $out/outside.png)"
echo "ok: the Buttons page under Wine differs from the Linux one only where text is drawn"
