#!/usr/bin/env bash
# The Windows program at 100 %, 150 % and 200 % under Wine: each time in a fresh Wine prefix
# whose HKCU\Control Panel\Desktop\LogPixels is 96, 144 or 192, on one private X display with a
# window manager and a tray host, over the simulated receiver. The main window is 1.5 and 2
# times its 96-DPI size (within 2 pixels), its cut corners still show the desktop that was
# there before it opened, while the window covers the rest, and a click lands on the control
# drawn under it.
# Usage: dpi_scale.sh WINE_RUN QV217R_CONFIG_EXE OUT_FOLDER
set -euo pipefail

wine_run=$1 app=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../e2e/tray_desktop.sh
source "$here/../e2e/tray_desktop.sh"
need_tools Xvfb openbox trayer xdotool xwininfo import convert compare

work=$(mktemp -d)
pids=()
cleanup() {
  for prefix in "$work"/wine-*; do
    if [[ -d $prefix ]]; then WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true; fi
  done
  tray_desktop_cleanup
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  tail -n 20 "$work"/*.log 2>/dev/null || true
  exit 1
}

# Room for the window at 200 % (start_xvfb reads it).
# shellcheck disable=SC2034
xvfb_args=(-screen 0 2560x1600x24)
start_tray_desktop 600 639 >"$work/desktop.err" || fail "$(cat "$work/desktop.err")"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
mkdir -p "$out"
xdotool mousemove 2500 1550
import -window root "$work/desktop.png"

main_window() { xdotool search --onlyvisible --name '^ZP402 wireless mouse Semaphore$' | head -1; }
window_shown() { [[ -n $(main_window) ]]; }
pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; }
geometry_of() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}

# Starts the program at LogPixels $1 in a prefix of its own and prints the window's x y w h once
# it has settled; leaves the screen in $out/dpi-$1.png, the window in $out/window-$1.png, and
# ends the program.
run_at() {
  local dpi=$1 pid wid
  export WINEPREFIX=$work/wine-$dpi
  WINEDLLOVERRIDES="mscoree,mshtml=" "$wine_run" wineboot -i >/dev/null 2>&1 || fail "no Wine prefix"
  "$wine_run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
    >"$work/reg-$dpi.log" 2>&1 || fail "LogPixels not set"
  # The prefix's processes end, so the program's own start reads the new value.
  wineserver -w
  "$wine_run" "$app" --config-dir "Z:$work/config-$dpi" --simulate >"$work/app-$dpi.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  wait_for 600 window_shown || fail "the program did not open its window at $dpi DPI"
  wid=$(main_window)
  xdotool mousemove 2500 1550
  sleep 3
  import -window root "$out/dpi-$dpi.png"
  read -r x y w h < <(geometry_of "$wid")
  # The window alone, as the README shows it.
  convert "$out/dpi-$dpi.png" -crop "${w}x${h}+$x+$y" +repage "$out/window-$dpi.png"
  # A click on the SENSITIVITY tab, at its middle in the skin's coordinates (589, 55) scaled to
  # the screen: the page it opens changes a good part of the window.
  xdotool mousemove $((x + 589 * dpi / 96)) $((y + 55 * dpi / 96))
  sleep 0.3
  xdotool mousedown 1
  sleep 0.1
  xdotool mouseup 1
  xdotool mousemove 2500 1550
  sleep 2
  import -window root -crop "${w}x${h}+$x+$y" +repage "$work/clicked-$dpi.png"
  changed=$(compare -metric AE "$out/window-$dpi.png" "$work/clicked-$dpi.png" null: 2>&1 || true)
  # compare writes large counts as 1.2e+06.
  printf '%s %s %s %s %.0f\n' "$x" "$y" "$w" "$h" "${changed%% *}"
  kill "$pid" 2>/dev/null || true
  wineserver -k >/dev/null 2>&1 || true
  wait_for 100 bash -c '! window_shown' || true
}
export -f main_window window_shown

read -r x96 y96 w96 h96 changed < <(run_at 96)
echo "96 DPI: ${w96}x${h96} at $x96,$y96"
((w96 > 100 && h96 > 100)) || fail "no window size at 96 DPI"
for case in 144:3:2 192:2:1; do
  IFS=: read -r dpi num den <<<"$case"
  read -r x y w h changed < <(run_at "$dpi")
  want_w=$((w96 * num / den)) want_h=$((h96 * num / den))
  echo "$dpi DPI: ${w}x${h} at $x,$y (wanted ${want_w}x${want_h})"
  ((w >= want_w - 2 && w <= want_w + 2 && h >= want_h - 2 && h <= want_h + 2)) ||
    fail "at $dpi DPI the window is ${w}x${h}, not ${want_w}x${want_h}"
  # Two coordinates in from each corner (the skin cuts them by about six): the desktop as it was.
  for corner in "2 2" "$((w96 - 3)) 2" "2 $((h96 - 3))" "$((w96 - 3)) $((h96 - 3))"; do
    read -r cx cy <<<"$corner"
    px=$((x + (cx * num + den / 2) / den)) py=$((y + (cy * num + den / 2) / den))
    [[ $(pixel "$out/dpi-$dpi.png" "$px" "$py") == $(pixel "$work/desktop.png" "$px" "$py") ]] ||
      fail "at $dpi DPI the cut corner at $px,$py does not show the desktop"
  done
  # Inside, the window: a row across its middle is not the desktop's.
  mid=$((y + h / 2))
  convert "$out/dpi-$dpi.png" -crop "${w}x1+$x+$mid" +repage "$work/row-window.png"
  convert "$work/desktop.png" -crop "${w}x1+$x+$mid" +repage "$work/row-desktop.png"
  same=$(compare -metric AE "$work/row-window.png" "$work/row-desktop.png" null: 2>&1 || true)
  (($(printf '%.0f' "${same%% *}") > w / 2)) || fail "at $dpi DPI the window's middle row shows the desktop"
  echo "$dpi DPI: the click on the tab changed $changed pixels"
  ((changed > w * h / 10)) || fail "at $dpi DPI a click on the SENSITIVITY tab did not open its page"
done
echo "ok: the window is 1.5 and 2 times its 96-DPI size with its corners cut, and takes clicks"
