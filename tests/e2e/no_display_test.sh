#!/usr/bin/env bash
# qv217r-config started outside a graphical session: one line on standard error, exit status 1,
# no abort in the toolkit. Usage: no_display_test.sh QV217R_CONFIG
set -uo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work" \
  "$1" --config-dir "$work/cfg" Hide >"$work/out" 2>"$work/err"
status=$?
[[ $status == 1 ]] || { echo "FAIL: exit status $status"; cat "$work/err"; exit 1; }
[[ ! -s $work/out ]] || { echo "FAIL: wrote to standard output"; exit 1; }
lines=$(wc -l <"$work/err")
[[ $lines == 1 ]] || { echo "FAIL: $lines lines on standard error"; cat "$work/err"; exit 1; }
grep -q 'graphical session' "$work/err" || { echo "FAIL: $(cat "$work/err")"; exit 1; }
[[ ! -e $work/cfg ]] || { echo "FAIL: the settings folder was made before the display check"; exit 1; }
echo PASS
