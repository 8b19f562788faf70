#!/usr/bin/env bash
# The main window through AT-SPI, as a screen reader or desktop automation sees it: PROFILE 3
# and APPLY found by name and pressed by their default action put slot 3 on the simulated
# mouse; the DPI slider's value is read and set through the Value interface.
# Usage: accessibility_atspi.sh QV217R_CONFIG
set -euo pipefail

app=$1
driver="$(dirname "$0")/atspi_driver.py"
source "$(dirname "$0")/tray_desktop.sh"
# Skipped where a program is missing; under CI that is a failure (scripts/install-deps has them).
missing() { skip_test "$1 missing"; }
for tool in Xvfb trayer xdotool dbus-run-session; do command -v "$tool" >/dev/null || missing "$tool"; done
for tool in /usr/libexec/at-spi-bus-launcher /usr/bin/python3; do [[ -x $tool ]] || missing "$tool"; done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || missing python3-pyatspi

# Everything runs on a session bus of its own, where the accessibility bus is started.
if [[ -z ${QV_ATSPI_SESSION:-} ]]; then
  export QV_ATSPI_SESSION=1
  # The bus daemon's own complaints (its file limit) are no part of the test's output.
  exec dbus-run-session -- "$0" "$@" 2> >(grep -v 'Failed to set fd limit' >&2)
fi

work=$(mktemp -d)
pids=()
trap tray_desktop_cleanup EXIT

fail() {
  echo "FAIL: $*"
  tail -n 20 "$work"/*.log 2>/dev/null || true
  exit 1
}
drive() { /usr/bin/python3 "$driver" "$@"; }

start_tray_desktop 520 559 >"$work/desktop.err" || fail "$(cat "$work/desktop.err")"
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/atspi.log" 2>&1 &
pids+=($!)
# Qt speaks AT-SPI whether or not a screen reader asked for it.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export NO_AT_BRIDGE=0
config=$work/config
"$app" --config-dir "$config" --simulate >"$work/app.log" 2>&1 &
pids+=($!)
main_window() { xdotool search --onlyvisible --name "ZP402 wireless mouse Semaphore" | head -1; }
wait_for 150 main_window || fail "the window did not open on the receiver's arrival"

# The first download at arrival makes slot 1 the active one.
wait_for 150 grep -q '^CurrentProfile=0' "$config/config.ini" ||
  fail "the first download did not finish"
drive names >"$work/names.txt" || fail "no tree: $(cat "$work/names.txt")"
grep -qP '^radio button\tPROFILE 3$' "$work/names.txt" || fail "no PROFILE 3: $(cat "$work/names.txt")"
grep -qP '^push button\tAPPLY$' "$work/names.txt" || fail "no APPLY: $(cat "$work/names.txt")"
echo "ok: the main window's controls are named: $(wc -l <"$work/names.txt") of them"

drive press "PROFILE 3" || fail "PROFILE 3 could not be pressed"
sleep 0.5
grep -q '^CurrentProfile=0' "$config/config.ini" || fail "choosing a profile applied it"
drive press "APPLY" || fail "APPLY could not be pressed"
wait_for 100 grep -q '^CurrentProfile=2' "$config/config.ini" ||
  fail "slot 3 did not go to the mouse: $(grep CurrentProfile "$config/config.ini")"
echo "ok: PROFILE 3 and APPLY by their actions put slot 3 on the mouse"

drive press "SENSITIVITY" || fail "the Sensitivity tab could not be pressed"
read -r current min max <<<"$(drive value "Level 1 DPI")" || fail "no value for Level 1 DPI"
[[ $min == 0 && $max == 2 ]] || fail "Level 1 DPI goes from $min to $max"
new=$(((current + 1) % 3))
drive set-value "Level 1 DPI" "$new" || fail "Level 1 DPI could not be set"
read -r now _ <<<"$(drive value "Level 1 DPI")"
[[ $now == "$new" ]] || fail "Level 1 DPI reads $now after setting $new"
echo "ok: the DPI slider's value read ($current) and set ($new) through the Value interface"
echo "PASS"
