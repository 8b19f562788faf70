#!/usr/bin/env bash
# Figures of the tray application under Xvfb with a tray host:
#   - start-up: from process start to the tray icon embedded, against the floor (a bare Qt
#     window of the main window's size, from start to map), the two alternating, medians;
#   - resident memory in the tray, with the window open over the simulated receiver, and after
#     closing the window again;
#   - wake-ups per second while it sits in the tray with no receiver.
# Both starts are timed by the X server's own notifications (x_wait), not by polling.
# Usage: bench/app_startup.sh [BUILD_DIR] [ROUNDS]
# QV217R_BENCH_BEFORE=PROGRAM times an earlier build as well, in the same rounds, so that before
# and after are measured on the same machine at the same time (it is given this build's data).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
rounds=${2:-9}
app=${QV217R_BENCH_APP:-$build/app/qv217r-config}  # another build of the program to compare
x_wait=$build/bench/x_wait
floor=$build/bench/qt_floor
earlier=${QV217R_BENCH_BEFORE:-}
for program in "$app" "$x_wait" "$floor" ${earlier:+"$earlier"}; do
  [[ -x $program ]] || { echo "no executable at $program (build qv217r-config x_wait qt_floor)"; exit 1; }
done
for tool in Xvfb trayer xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing"; exit 1; }
done

work=$(mktemp -d)
pids=()
source "$root/tests/e2e/tray_desktop.sh"
trap tray_desktop_cleanup EXIT
start_tray_desktop 150 199
mkdir "$work/nodes"  # an empty folder of hidraw nodes: no receiver
export QV217R_HIDRAW_DIR=$work/nodes

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# The programs are x_wait's children, not ours: wait for them to be gone.
stop() {
  kill "$1" 2>/dev/null || true
  for _ in $(seq 100); do [[ -e /proc/$1 ]] || return 0; sleep 0.05; done
}
rss_kib() { awk '/^VmRSS/ { print $2 }' "/proc/$1/status"; }
main_window() { xdotool search --onlyvisible --name "ZP402 wireless mouse Semaphore" 2>/dev/null | head -1 || true; }

# The earlier build reads this build's data folder; env execs it, so its process is the one timed.
before_cmd=(env "QV217R_DATA_DIR=${QV217R_DATA_DIR:-$build/share/qv217r-config}" "$earlier")

# 1. Start-up, alternating with the floor so all see the same machine. The settings folder is
#    made by a first start beforehand: a login's start finds it there. First starts, which also
#    write the settings and profile files, are timed on their own afterwards.
prepare() { read -r _ pid < <("$x_wait" tray qv217r-config -- "$@"); stop "$pid"; }
prepare "$app" --config-dir "$work/config"
[[ -z $earlier ]] || prepare "${before_cmd[@]}" --config-dir "$work/config-before"
apps=() floors=() befores=()
for ((round = 0; round < rounds; round++)); do
  read -r ms pid < <("$x_wait" map qt-floor -- "$floor")
  floors+=("$ms")
  stop "$pid"
  if [[ -n $earlier ]]; then
    read -r ms pid < <("$x_wait" tray qv217r-config -- "${before_cmd[@]}" \
      --config-dir "$work/config-before")
    befores+=("$ms")
    stop "$pid"
  fi
  read -r ms pid < <("$x_wait" tray qv217r-config -- "$app" --config-dir "$work/config")
  apps+=("$ms")
  stop "$pid"
done
firsts=()
for ((round = 0; round < 3; round++)); do
  read -r ms pid < <("$x_wait" tray qv217r-config -- "$app" --config-dir "$work/first-$round")
  firsts+=("$ms")
  stop "$pid"
done
ratio() { awk -v a="$1" -v f="$2" 'BEGIN { printf "%.2f", a / f }'; }
app_ms=$(printf '%s\n' "${apps[@]}" | median)
floor_ms=$(printf '%s\n' "${floors[@]}" | median)
first_ms=$(printf '%s\n' "${firsts[@]}" | median)
echo "start-up to tray icon: median $app_ms ms (runs: ${apps[*]})"
echo "floor, bare Qt window: median $floor_ms ms (runs: ${floors[*]})"
echo "ratio to the floor: $(ratio "$app_ms" "$floor_ms") (target <= 1.5)"
if [[ -n $earlier ]]; then
  before_ms=$(printf '%s\n' "${befores[@]}" | median)
  echo "before: start-up to tray icon: median $before_ms ms (runs: ${befores[*]})"
  echo "before: ratio to the floor: $(ratio "$before_ms" "$floor_ms")"
fi
echo "first start, settings folder made: median $first_ms ms (runs: ${firsts[*]})" \
  "($(ratio "$first_ms" "$floor_ms") x the floor)"

# 2. Resident memory: in the tray, with the window open on the simulated receiver's arrival, and
#    after the window's own CANCEL has closed it to the tray.
cancel=$(awk -F'[=,]' '$2 == "BUTTON_CANCEL" { print $3 + int($5 / 2), $4 + int($6 / 2); exit }' \
  "$build/share/qv217r-config/skins/skin_config.ini")
mib() { printf '%s\n' "$@" | median | awk '{ printf "%.1f", $1 / 1024 }'; }
memory() {  # LABEL PROGRAM...
  local label=$1 tray=() open=() closed=() opening=() run pid wid ms
  shift
  for ((run = 0; run < 3; run++)); do
    read -r _ pid < <("$x_wait" tray qv217r-config -- "$@" --config-dir "$work/config")
    sleep 1
    tray+=($(rss_kib "$pid"))
    stop "$pid"
    read -r ms pid < <("$x_wait" map "ZP402 wireless mouse Semaphore" -- \
      "$@" --config-dir "$work/config" --simulate)
    opening+=("$ms")
    sleep 3  # the arrival's download
    open+=($(rss_kib "$pid"))
    wid=$(main_window)
    for _ in 1 2 3 4 5 6; do
      [[ -z $wid ]] && break
      xdotool windowfocus --sync "$wid"
      # shellcheck disable=SC2086
      xdotool mousemove --window "$wid" $cancel mousedown 1 sleep 0.15 mouseup 1
      sleep 0.5
      wid=$(main_window)
    done
    sleep 1
    closed+=($(rss_kib "$pid"))
    stop "$pid"
  done
  echo "${label}window open on the simulated receiver's arrival: median" \
    "$(printf '%s\n' "${opening[@]}" | median) ms after start (runs: ${opening[*]})"
  echo "${label}resident memory in the tray: median $(mib "${tray[@]}") MiB (target <= 35; KiB: ${tray[*]})"
  echo "${label}resident memory, window open: median $(mib "${open[@]}") MiB (target <= 40; KiB: ${open[*]})"
  echo "${label}resident memory, window closed again: median $(mib "${closed[@]}") MiB (KiB: ${closed[*]})"
}
memory "" "$app"
[[ -z $earlier ]] || memory "before: " "${before_cmd[@]}"

# 3. Wake-ups in the tray without a receiver: context switches of all threads over 10 s.
switches() {
  cat /proc/"$1"/task/*/status | awk '/ctxt_switches/ { s += $2 } END { print s }'
}
read -r _ pid < <("$x_wait" tray qv217r-config -- "$app" --config-dir "$work/config")
sleep 2
before=$(switches "$pid")
sleep 10
after=$(switches "$pid")
stop "$pid"
echo "wake-ups in the tray, no receiver: $(((after - before) / 10)) per second" \
  "($((after - before)) context switches in 10 s)"
