#!/usr/bin/env bash
# The battery in the tray application over the virtual receiver, with stand-ins for the tray
# host and the notification server on a private session bus: a full battery shows in the
# icon's hint, a low one is warned about once, lower readings bring no second warning, and after
# a charge a low battery warns again. qv217r-ctl status --json asks the running application.
# Usage: battery_tray.sh QV217R_CONFIG QV217R_CTL VIRTUAL_RECEIVER TRAY_BUS_STAND_IN
set -euo pipefail
app=$1
ctl=$2
receiver=$3
stand_in=$4
source "$(dirname "$0")/tray_desktop.sh"
need_tools Xvfb trayer xdotool dbus-daemon dbus-send
if [[ $(id -u) != 0 || ! -w /dev/fuse ]]; then
  # Without root and /dev/fuse the virtual receiver cannot mount its nodes.
  skip_test "needs root and /dev/fuse for the virtual receiver"
fi

work=$(mktemp -d)
pids=()
cleanup() {
  "$receiver" --base "$work/vr" --send quit >/dev/null 2>&1 || true
  tray_desktop_cleanup
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  tail -n 20 "$work"/*.log 2>/dev/null || true
  exit 1
}

start_tray_desktop 640 679 >"$work/desktop.err" || fail "$(cat "$work/desktop.err")"
# A session bus of the test's own, with the stand-in as its tray host and notification server.
dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 \
  3>"$work/bus.address" 4>"$work/bus.pid"
pids+=($(cat "$work/bus.pid"))
export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus.address")
"$stand_in" >"$work/stand-in.out" 2>"$work/stand-in.log" &
pids+=($!)
wait_for 100 grep -qx ready "$work/stand-in.out" || fail "the stand-in did not start"

mkdir -p "$work/vr"
"$receiver" --base "$work/vr" >"$work/receiver.log" 2>&1 &
pids+=($!)
send() { "$receiver" --base "$work/vr" --send "$1" | grep -q '^ok' || fail "virtual receiver: $1"; }
wait_for 100 "$receiver" --base "$work/vr" --send "state 0" || fail "the virtual receiver did not start"

export QV217R_HIDRAW_DIR=$work/vr/dev
config=$work/config
"$app" --config-dir "$config" Hide >"$work/app.log" 2>&1 &
pids+=($!)
status_json() { "$ctl" --config-dir "$config" status --json 2>>"$work/ctl.log"; }
connected() { status_json | grep -q '"connected": true'; }
wait_for 200 connected || fail "the application did not take the virtual receiver"
item_registered() { grep -q '^item ' "$work/stand-in.out"; }
wait_for 100 item_registered || fail "the tray icon did not register with the tray host"
item=$(grep -m 1 '^item ' "$work/stand-in.out" | cut -d ' ' -f 2)
hint() {
  dbus-send --session --print-reply --dest="$item" /StatusNotifierItem \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierItem string:ToolTip
}
hint_shows() { hint | grep -q "$1"; }

# The mouse reports each level twice, as it does while it stays there.
battery() { send "battery 0 $1"; send "battery 0 $1"; }
notifications() { grep -c '^notify ' "$work/stand-in.out" || true; }
percent_is() { status_json | grep -q "\"batteryPercent\": $1,"; }

battery 249
wait_for 50 percent_is 100 || fail "status after 249: $(status_json)"
wait_for 50 hint_shows "Battery about 100 %" || fail "the tray hint is: $(hint)"
status_json | grep -qx '{"connected": true, "firmware": "[0-9A-F]*\.[0-9A-F]*", "activeProfile": 1, "heldProfile": 1, "batteryPercent": 100, "batteryVolts": 4.20}' ||
  fail "status --json printed: $(status_json)"
[[ $(notifications) == 0 ]] || fail "a full battery was warned about"
echo "ok: 249 shows as 100 % in the tray hint and in the running application's status"

battery 30
wait_for 50 percent_is 10 || fail "status after 30: $(status_json)"
wait_for 50 hint_shows "Battery about 10 %" || fail "the tray hint is: $(hint)"
wait_for 50 test "$(notifications)" = 1 || fail "no warning at 10 %"
grep -qx "notify Battery low | The mouse's battery is at about 10 %. Please charge it soon." \
  "$work/stand-in.out" || fail "the warning said: $(cat "$work/stand-in.out")"
echo "ok: one warning at 10 %"

battery 25
battery 20
wait_for 50 percent_is 10 || fail "status after 20: $(status_json)"
sleep 1  # a second warning would come with the level; give it the time to
[[ $(notifications) == 1 ]] || fail "lower readings warned again: $(cat "$work/stand-in.out")"
echo "ok: no second warning while the battery stays low"

battery 200
wait_for 50 percent_is 80 || fail "status after 200: $(status_json)"
battery 30
wait_for 50 test "$(notifications)" = 2 || fail "no warning after the charge"
echo "ok: after a charge a low battery warns again"
echo PASS
