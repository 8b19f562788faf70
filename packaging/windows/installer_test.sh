#!/usr/bin/env bash
# The installer run silently under Wine in a prefix of its own, on a private X display: the
# files where they belong, the installed program started on the simulated receiver and ended
# with Destroy, the installed tool working, then the uninstaller removing all of it but the
# user's settings. TRAY says whether the build put the tray program into the installer (1) or
# not (0): its file, login start, Start-menu entry, start and Destroy are checked either way,
# present or absent as the build says, so an installer that drops it fails.
# Usage: installer_test.sh WINE_RUN SETUP_EXE TRAY
set -euo pipefail
wine_run=$1 setup=$2 tray=$3
# shellcheck source=../../tests/e2e/tray_desktop.sh
source "$(dirname "$0")/../../tests/e2e/tray_desktop.sh"
need_tools Xvfb xdotool
home=$(mktemp -d)
work=$home
pids=()
export WINEPREFIX="$home/wine"
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  tray_desktop_cleanup
  rm -rf "$home"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
start_xvfb 480 519 || fail "no X display"

"$wine_run" wineboot -i >/dev/null 2>&1
program="$WINEPREFIX/drive_c/Program Files/qv217r-config"
"$wine_run" "$setup" /S
wineserver -w

for item in qv217r-ctl.exe uninstall.exe config-set.ini Icon.ico IconUnplug.ico skins lang; do
  [[ -e "$program/$item" ]] || fail "$item not installed"
done
[[ -n $(ls "$program/lang") ]] || fail "no language tables installed"
"$wine_run" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\qv217r-config' \
  /v DisplayVersion /reg:64 | grep -q DisplayVersion || fail "no uninstall entry"
run_entry() {
  "$wine_run" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Run' /v qv217r-config \
    /reg:64 2>/dev/null | tr -d '\r'
}
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/QV217R Mouse Configuration.lnk"
if [[ $tray == 1 ]]; then
  [[ -e "$program/qv217r-config.exe" ]] || fail "qv217r-config.exe not installed"
  run_entry | grep -q 'qv217r-config.exe" Hide$' || fail "no start at login"
  [[ -e $shortcut ]] || fail "no Start-menu entry"
else
  [[ ! -e "$program/qv217r-config.exe" ]] || fail "qv217r-config.exe installed by a build without it"
  [[ -z $(run_entry) ]] || fail "a start at login without the tray program"
  [[ ! -e $shortcut ]] || fail "a Start-menu entry without the tray program"
fi

# The installed program starts from the Start-menu's target on the simulated receiver (with no
# tray host its window opens), and a second start with Destroy ends it.
if [[ $tray == 1 ]]; then
  "$wine_run" "$program/qv217r-config.exe" --simulate >"$home/app.log" 2>&1 &
  app=$!
  shown() { xdotool search --onlyvisible --name '^ZP402 wireless mouse Semaphore$' >/dev/null; }
  wait_for 300 shown || fail "the installed program did not open its window"
  timeout 60 "$wine_run" "$program/qv217r-config.exe" Destroy >/dev/null 2>&1 ||
    fail "Destroy did not end"
  wait_for 100 bash -c "! kill -0 $app 2>/dev/null" || fail "the installed program runs on after Destroy"
fi

# The installed tool finds its data beside it and writes the user's settings folder.
"$wine_run" "$program/qv217r-ctl.exe" profile reset --slot 1 >/dev/null ||
  fail "the installed tool did not run"
settings=$(find "$WINEPREFIX/drive_c/users" -maxdepth 4 -type d -name qv217r-config | head -n1)
[[ -n $settings && -n $(ls "$settings") ]] || fail "no settings folder written"

"$wine_run" "$program/uninstall.exe" /S
wineserver -w
[[ ! -e "$program" ]] || fail "program folder left: $(ls "$program")"
if "$wine_run" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\qv217r-config' \
  /reg:64 >/dev/null 2>&1; then
  fail "uninstall entry left"
fi
[[ ! -e $shortcut ]] || fail "Start-menu entry left"
if "$wine_run" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Run' \
  /v qv217r-config /reg:64 >/dev/null 2>&1; then
  fail "start at login left"
fi
[[ -n $(ls "$settings") ]] || fail "the settings folder was removed"
echo "installed, ran and uninstalled; settings kept in ${settings#"$WINEPREFIX"/}"
