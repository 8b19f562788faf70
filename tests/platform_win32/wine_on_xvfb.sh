#!/usr/bin/env bash
# Runs a Windows program under Wine on a private X display, for the adapters that need
# top-level windows (Wine makes none without a display).
# Usage: wine_on_xvfb.sh PROGRAM [ARGUMENTS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../e2e/tray_desktop.sh
source "$here/../e2e/tray_desktop.sh"
need_tools Xvfb
work=$(mktemp -d)
pids=()
trap tray_desktop_cleanup EXIT
start_xvfb 200 229
"$here/../../cmake/wine-run" "$@"
