#!/usr/bin/env bash
# What `cmake --install` lays out: every file a desktop and the package rely on, the launcher
# and autostart entry accepted by desktop-file-validate, the metadata by appstreamcli.
# Usage: install_tree_test.sh BUILD_DIR PREFIX SYSCONFDIR APP_ID
set -euo pipefail
# shellcheck source=../support/needs.sh
source "$(dirname "$0")/../support/needs.sh"
build=$1 prefix=$2 sysconf=$3 id=$4
for tool in desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || skip_test "$tool missing"
done
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR=$root cmake --install "$build" >"$root.log" 2>&1 || { cat "$root.log"; exit 1; }
rm -f "$root.log"

failed=0
fail() { echo "FAIL: $*"; failed=1; }

expected=(
  "$prefix/bin/qv217r-config"
  "$prefix/bin/qv217r-ctl"
  "$prefix/share/applications/$id.desktop"
  "$prefix/share/metainfo/$id.metainfo.xml"
  "$prefix/share/man/man1/qv217r-config.1.gz"
  "$prefix/share/man/man1/qv217r-ctl.1.gz"
  "$prefix/share/doc/qv217r-config/copyright"
  "$prefix/share/doc/qv217r-config/changelog.gz"
  "$prefix/lib/udev/rules.d/70-qv217r.rules"
  "$prefix/share/qv217r-config/config-set.ini"
  "$prefix/share/qv217r-config/Icon.ico"
  "$prefix/share/qv217r-config/IconUnplug.ico"
  "$prefix/share/qv217r-config/skins/skin_config.ini"
  "$prefix/share/qv217r-config/lang/eng.txt"
  "$sysconf/xdg/autostart/$id.desktop"
)
for size in 16 24 32 48 64 128 256; do
  expected+=("$prefix/share/icons/hicolor/${size}x$size/apps/$id.png")
done
for f in "${expected[@]}"; do [[ -s $root$f ]] || fail "missing $f"; done
for f in qv217r-config qv217r-ctl; do [[ -x $root$prefix/bin/$f ]] || fail "$f is not executable"; done

# Each icon is a PNG of the size its folder names (width and height from the IHDR chunk).
for size in 16 64 256; do
  png=$root$prefix/share/icons/hicolor/${size}x$size/apps/$id.png
  [[ -s $png ]] || continue
  dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{ print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8 }')
  [[ $dims == "${size}x$size" ]] || fail "icon of ${size}px is $dims"
done

launcher=$root$prefix/share/applications/$id.desktop
autostart=$root$sysconf/xdg/autostart/$id.desktop
for f in "$launcher" "$autostart"; do
  [[ -s $f ]] && { desktop-file-validate "$f" || fail "desktop-file-validate $f"; }
done
[[ -s $autostart ]] && { grep -qx 'Exec=qv217r-config Hide' "$autostart" || fail "autostart does not start Hide"; }
[[ -s $launcher ]] && { grep -qx 'Exec=qv217r-config Destroy' "$launcher" || fail "launcher has no Quit action"; }

metainfo=$root$prefix/share/metainfo/$id.metainfo.xml
if [[ -s $metainfo ]]; then
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
  grep -q '<modalias>usb:v3A5Cp0217d\*</modalias>' "$metainfo" || fail "metainfo lacks the receiver's modalias"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "metainfo does not name the launcher"
fi

# Installed where no data folder sits beside it, the program finds its own.
if [[ -x $root$prefix/bin/qv217r-ctl ]]; then
  "$root$prefix/bin/qv217r-ctl" --config-dir "$root/cfg" skin check skin_config.ini >/dev/null ||
    fail "the installed qv217r-ctl does not find the installed skin"
fi
[[ $failed == 0 ]] && echo PASS
exit $failed
