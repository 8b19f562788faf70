#!/usr/bin/env bash
# The Windows tool and the Linux tool share one settings folder: what either writes, the other
# reads to the same JSON. Run by the Windows build's ctest, with Wine's prefix from the caller.
# Usage: linux_interop.sh WINE_RUN WINDOWS_CTL LINUX_CTL WORK
set -euo pipefail
wine_run=$1 win_ctl=$2 linux_ctl=$3 work=$4
rm -rf "$work"
mkdir -p "$work"
fail() {
  echo "FAIL: $*"
  exit 1
}
win() { "$wine_run" "$win_ctl" --config-dir "Z:$work/settings" "$@"; }
lin() { QV217R_POINTER_BACKEND=none "$linux_ctl" --config-dir "$work/settings" "$@"; }

# Windows writes: an apply of slot 2 on the simulated receiver makes the settings folder.
win --simulate apply --slot 2 >"$work/apply.out" 2>&1 || fail "Windows apply: $(cat "$work/apply.out")"
grep -q '^CurrentProfile=1' "$work/settings/config.ini" || fail "config.ini: $(cat "$work/settings/config.ini")"
lin profile show --slot 2 --json >"$work/linux.json" || fail "Linux cannot read the Windows files"
win profile show --slot 2 --json | tr -d '\r' >"$work/windows.json"
cmp -s "$work/linux.json" "$work/windows.json" || {
  diff "$work/linux.json" "$work/windows.json" | head -20
  fail "the two tools read slot 2 differently"
}

# Linux writes: a profile file exported on Linux is imported on Windows, then both show slot 5
# the same way.
lin profile export --slot 2 "$work/from-linux.pro"
win profile import --slot 5 "Z:$work/from-linux.pro" >/dev/null || fail "Windows import"
lin profile show --slot 5 --json >"$work/linux5.json"
win profile show --slot 5 --json | tr -d '\r' >"$work/windows5.json"
cmp -s "$work/linux5.json" "$work/windows5.json" || fail "slot 5 differs between the tools"
cmp -s "$work/settings/config/Default2.pro" "$work/settings/config/Default5.pro" ||
  fail "the imported profile file differs from the exported one"
echo "interop ok"
