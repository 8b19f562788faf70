#!/usr/bin/env bash
# Figures of the tray application under Xvfb with a tray host (median of several runs):
#   - start-up: from process start to the tray icon shown, with every skin built;
#   - resident memory with the window open over the simulated receiver;
#   - wake-ups per second while it sits in the tray with no receiver.
# Usage: bench/app_startup.sh [path/to/qv217r-config] [runs]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
app=${1:-$root/build/app/qv217r-config}
runs=${2:-7}
[[ -x $app ]] || { echo "no executable at $app (build the qv217r-config target first)"; exit 1; }
for tool in Xvfb trayer xwininfo xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing"; exit 1; }
done

work=$(mktemp -d)
pids=()
source "$root/tests/e2e/tray_desktop.sh"
trap tray_desktop_cleanup EXIT
start_tray_desktop 150 199
mkdir "$work/nodes"  # an empty folder of hidraw nodes: no receiver
export QV217R_HIDRAW_DIR=$work/nodes

tray_icon_shown() {
  xwininfo -root -tree | grep -q '"qv217r-config": ("qv217r-config" "qv217r-config")  2[0-9]x'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
stop() {
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

# 1. Start-up to the tray icon (the icon is shown only after the pages are built).
startups=()
for ((run = 0; run < runs; run++)); do
  config=$work/config-$run
  start=$(now_ms)
  "$app" --config-dir "$config" >/dev/null 2>&1 &
  pid=$!
  until tray_icon_shown; do sleep 0.005; done
  startups+=($(( $(now_ms) - start )))
  stop "$pid"
done
echo "start-up to tray icon: median $(printf '%s\n' "${startups[@]}" | median) ms" \
  "(runs: ${startups[*]}; target < 300 ms)"

# 2. Resident memory with the window open over the simulated receiver.
rss=()
for ((run = 0; run < 3; run++)); do
  "$app" --config-dir "$work/config-0" --simulate >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 100); do
    [[ -n $(xdotool search --onlyvisible --name "ZP402 wireless mouse Semaphore" 2>/dev/null) ]] && break
    sleep 0.1
  done
  sleep 1
  rss+=($(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status"))
  stop "$pid"
done
echo "resident memory, window open: median $(( $(printf '%s\n' "${rss[@]}" | median) / 1024 )) MiB" \
  "(runs, KiB: ${rss[*]})"

# 3. Wake-ups in the tray without a receiver: context switches of all threads over 10 s.
switches() {
  cat /proc/"$1"/task/*/status | awk '/ctxt_switches/ { s += $2 } END { print s }'
}
"$app" --config-dir "$work/config-0" >/dev/null 2>&1 &
pid=$!
until tray_icon_shown; do sleep 0.05; done
sleep 2
before=$(switches "$pid")
sleep 10
after=$(switches "$pid")
stop "$pid"
echo "wake-ups in the tray, no receiver: $(( (after - before) / 10 )) per second" \
  "($(( after - before )) context switches in 10 s)"
