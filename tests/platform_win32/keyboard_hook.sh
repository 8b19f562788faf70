#!/usr/bin/env bash
# The keyboard hook under Wine on a private X display with the given layout: the keys typed
# with xdotool reach the hook with the scan codes and flags the key tables read, and the
# layout names them.
# Usage: keyboard_hook.sh WINE_RUN PROBE LAYOUT "KEYS" EXPECTED_LINES_FILE
set -euo pipefail
wine_run=$1 probe=$2 layout=$3 keys=$4 expected=$5
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../e2e/tray_desktop.sh
source "$here/../e2e/tray_desktop.sh"
need_tools Xvfb xdotool setxkbmap xkbcomp openbox
work=$(mktemp -d)
pids=()
trap tray_desktop_cleanup EXIT
# shellcheck source=private_wine.sh
source "$here/private_wine.sh"
# Debian 12's Xvfb keeps the keymap it started with (setxkbmap and a keymap uploaded with
# xkbcomp change nothing), so another layout is its start-up one: a private copy of the XKB
# folder whose default layout is that one.
xvfb_args=()
if [[ $layout != us ]]; then
  mkdir -p "$work/xkb/symbols"
  for entry in /usr/share/X11/xkb/*; do
    [[ ${entry##*/} == symbols ]] || ln -s "$entry" "$work/xkb/"
  done
  ln -s /usr/share/X11/xkb/symbols/* "$work/xkb/symbols/"
  rm "$work/xkb/symbols/us"
  printf 'default partial alphanumeric_keys\nxkb_symbols "basic" { include "%s(basic)" };\n' \
    "$layout" >"$work/xkb/symbols/us"
  xvfb_args=(-xkbdir "$work/xkb")
fi
start_xvfb 140 169
# Wine reads the layout when its processes start, so it is set first.
setxkbmap "$layout"
if [[ $layout != us ]]; then
  # Some X servers keep their own layout and say nothing: the test cannot tell anything then.
  if xkbcomp "$DISPLAY" - 2>/dev/null | grep -A2 'key <AD01>' | grep -q '\[ *q,'; then
    skip_test "the X server did not take the $layout layout"
  fi
fi
# A Wine of its own: a running one keeps the layout it read at its start, and its desktop
# lives on the display of the program that started it.
private_wine
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
"$wine_run" "$probe" "$((2 * $(wc -w <<<"$keys")))" >"$work/out" 2>"$work/err" &
probe_pid=$!
pids+=("$probe_pid")
if ! wait_for 300 grep -q '^ready' "$work/out"; then
  echo "the hook did not start"; cat "$work/out" "$work/err"; exit 1
fi
window=$(xdotool search --sync --name qv217r-key-probe | head -n1)
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
sleep 0.5
for key in $keys; do
  xdotool key --delay 100 "$key"
done
status=0
wait "$probe_pid" || status=$?
tr -d '\r' <"$work/out" | grep -v '^ready' >"$work/got"
if ! diff -u "$expected" "$work/got"; then
  echo "probe status $status"; cat "$work/err"; exit 1
fi
