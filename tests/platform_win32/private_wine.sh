# A Wine prefix of the test's own in `$work`, made on the current display. Source it after
# tray_desktop.sh; call private_wine once DISPLAY is set. Wine's desktop lives on the display of
# the first program of a prefix, so tests on displays of their own cannot share one.
private_wine() {
  export WINEPREFIX="$work/wine"
  trap 'wineserver -k >/dev/null 2>&1 || true; tray_desktop_cleanup' EXIT
  # No offer to install Mono or Gecko: a dialog would wait for a click.
  WINEDLLOVERRIDES="mscoree,mshtml=" "$here/../../cmake/wine-run" wineboot -i >/dev/null 2>&1
}
