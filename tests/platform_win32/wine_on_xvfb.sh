#!/usr/bin/env bash
# Runs a Windows program under Wine on a private X display, for the adapters that need
# top-level windows (Wine makes none without a display), with a Wine of its own.
# Usage: wine_on_xvfb.sh PROGRAM [ARGUMENTS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../e2e/tray_desktop.sh
source "$here/../e2e/tray_desktop.sh"
need_tools Xvfb
work=$(mktemp -d)
pids=()
trap tray_desktop_cleanup EXIT
# shellcheck source=private_wine.sh
source "$here/private_wine.sh"
start_xvfb 200 229
private_wine
"$here/../../cmake/wine-run" "$@"
