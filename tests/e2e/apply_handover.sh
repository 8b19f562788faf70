#!/usr/bin/env bash
# qv217r-ctl apply while qv217r-config runs: the running application applies the profile and
# the tool reports its answer, also when the tool comes while the application is still writing
# the receiver's arrival profile; a tool of another user gets no hearing.
# Usage: apply_handover.sh QV217R_CONFIG QV217R_CTL
set -euo pipefail
app=$1
ctl=$2
source "$(dirname "$0")/tray_desktop.sh"
need_tools Xvfb trayer xdotool

work=$(mktemp -d)
pids=()
trap tray_desktop_cleanup EXIT
fail() {
  echo "FAIL: $*"
  cat "$work"/*.log "${config:-$work}/config.ini" 2>/dev/null | tail -20
  exit 1
}

start_tray_desktop 350 390 >"$work/desktop.err" || fail "$(cat "$work/desktop.err")"
config=$work/config
main_window() { xdotool search --onlyvisible --name "ZP402 wireless mouse Semaphore" | grep -q .; }

# Profiles on disk already, so that the application's first write of them is the save that
# opens the receiver's download.
"$ctl" --config-dir "$config" apply --slot 1 --simulate >"$work/seed.log" 2>&1 ||
  fail "qv217r-ctl apply --simulate failed"
profile=$config/config/Default5.pro
seeded=$(stat -c %i "$profile")
"$app" --config-dir "$config" --simulate >"$work/app.log" 2>&1 &
first=$!
pids+=($first)
# The simulated receiver arrives a moment after start, and its download replaces the profile
# files before its first command. The tool comes right then, as a script run at login would.
download_started() { [[ $(stat -c %i "$profile") != "$seeded" ]]; }
wait_for 150 download_started || fail "the receiver's download did not start"

# The tool alone would look for a real receiver and find none: success comes from the
# application's simulated one.
status=0
"$ctl" --config-dir "$config" apply --slot 3 >"$work/ctl.out" 2>"$work/ctl.err" || status=$?
[[ $status == 0 ]] || fail "qv217r-ctl apply exited $status: $(cat "$work/ctl.err")"
grep -qx 'slot 3 is the active profile; the mouse took it' "$work/ctl.out" ||
  fail "the tool printed: $(cat "$work/ctl.out" "$work/ctl.err")"
grep -q '^CurrentProfile=2' "$config/config.ini" || fail "CurrentProfile is not 2"
wait_for 150 main_window || fail "the window did not open on the simulated receiver"
kill -0 "$first" || fail "the application ended"
echo "ok: apply --slot 3 was applied by the running application"

# Another user cannot reach this user's application; the tool works alone and finds no
# receiver, and the application's profile stays.
if [[ $(id -u) == 0 ]] && command -v setpriv >/dev/null; then
  # A folder of the other user's own, outside $work and the build folder (either may be
  # closed to it), holding a copy of the tool.
  other=$(mktemp -d)
  cp "$ctl" "$other/qv217r-ctl"
  chown -R 65534:65534 "$other"
  status=0
  setpriv --reuid=65534 --regid=65534 --clear-groups \
    env HOME="$other" "$other/qv217r-ctl" --config-dir "$other/config" apply --slot 2 \
    >"$work/other.out" 2>"$work/other.err" || status=$?
  rm -rf "$other"
  [[ $status == 1 ]] || fail "another user's apply exited $status: $(cat "$work/other.err")"
  grep -q '^CurrentProfile=2' "$config/config.ini" || fail "another user's apply reached the application"
  echo "ok: another user's apply is not handed to the application"
fi
echo PASS
