# A private X display with a tray host, for the smoke test and the start-up benchmark.
# Source it; it keeps its processes in the caller's `pids` array and its logs in `$work`, and
# its cleanup ends them and removes `$work`.

# shellcheck source=../support/needs.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/needs.sh"

# Ends the test through skip_test when one of the programs it needs is missing.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || skip_test "$tool missing"
  done
}

# Waits up to $1 tenths of a second for the command to succeed.
wait_for() {
  local tries=$1
  shift
  for ((i = 0; i < tries; i++)); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  return 1
}

tray_desktop_cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}

# Starts Xvfb on the first free display of FIRST..LAST (callers take ranges of their own, so
# they can run side by side) and exports DISPLAY. Prints why and returns 1 when it fails.
start_xvfb() {
  local n pid claim
  for n in $(seq "$1" "$2"); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
    Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp ${xvfb_args[@]+"${xvfb_args[@]}"} \
      >"$work/xvfb.log" 2>&1 &
    pid=$!
    claim=$(xvfb_claim "$n" "$pid")
    if [[ $claim == ours ]]; then
      pids+=("$pid")
      export DISPLAY=:$n
      return 0
    fi
    # The server that lost the number has ended with a failure already: under `set -e` its
    # status must not end the caller.
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [[ $claim == taken ]] || { echo "Xvfb did not start"; return 1; }
  done
  echo "no free display"
  return 1
}

# Whether our server (pid $2) got :$1: "ours" once it answers there, "taken" when another
# server holds the number, "silent" when ours neither answers nor ends within 5 s. Two callers
# that see the same free number start a server each and the server's lock file decides: only a
# display whose lock names our server is ours, else we would share another test's.
xvfb_claim() {
  local i lock
  for ((i = 0; i < 50; i++)); do
    kill -0 "$2" 2>/dev/null || { echo taken; return; }
    lock=$(tr -d ' ' 2>/dev/null <"/tmp/.X$1-lock")
    if [[ $lock == "$2" ]]; then
      if DISPLAY=:$1 xdotool getdisplaygeometry >/dev/null 2>&1; then echo ours; return; fi
    elif [[ -n $lock ]] && kill -0 "$lock" 2>/dev/null; then
      echo taken
      return
    fi
    sleep 0.1
  done
  echo silent
}

# Xvfb as above with trayer on it; exports DISPLAY and a private XDG_RUNTIME_DIR.
# A trayer that does not come up within 20 s is tried again on a new server, twice: on a busy
# machine it now and then loses its display while starting.
start_tray_desktop() {
  local attempt xvfb tray
  for attempt in 1 2 3; do
    start_xvfb "$1" "$2" || return 1
    xvfb=${pids[-1]}
    trayer --edge top --align right --widthtype request --height 32 --SetDockType true \
      >"$work/trayer.log" 2>&1 &
    tray=$!
    pids+=("$tray")
    wait_for 200 xdotool search --class Trayer && break
    echo "trayer did not start on $DISPLAY (try $attempt): $(tail -2 "$work/trayer.log")" >&2
    kill "$tray" "$xvfb" 2>/dev/null || true
    wait "$tray" "$xvfb" 2>/dev/null || true
    ((attempt < 3)) || { echo "trayer did not start"; return 1; }
  done
  export XDG_RUNTIME_DIR=$work/run
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  # The application under test must leave the tester's own desktop pointer settings alone.
  export QV217R_POINTER_BACKEND=none
}

# Drags from (X, Y) by (DX, DY) with the left button, in steps as a hand moves.
drag_by() {
  local fx=$1 fy=$2 dx=$3 dy=$4 step
  xdotool mousemove "$fx" "$fy"
  sleep 0.3
  xdotool mousedown 1
  # A hand holds the button a moment before it drags; the press must reach the program first.
  sleep 0.5
  for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((fx + dx * step / 8)) $((fy + dy * step / 8))
    sleep 0.05
  done
  sleep 0.2
  xdotool mouseup 1
}
