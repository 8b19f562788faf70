#!/usr/bin/env bash
# What scripts/run builds on a fresh machine: the two programs and nothing of the tests,
# benchmarks or developer tools; the data folder they read is laid out beside them when the
# build is configured, so no other target has to be built for the window to open.
# Usage: run_targets_test.sh BUILD_DIR
set -euo pipefail
# shellcheck source=../support/needs.sh
source "$(dirname "$0")/../support/needs.sh"
build=$1
if ! command -v ninja >/dev/null || [ ! -f "$build/build.ninja" ]; then
  skip_test "not a Ninja build"
fi

failed=0
fail() { echo "FAIL: $*"; failed=1; }

read -r -a targets <<<"$(sed -n 's/.*--target \(.*\)$/\1/p' "$(dirname "$0")/../../scripts/run")"
[ "${#targets[@]}" -gt 0 ] || fail "scripts/run names no targets to build"
inputs=$(ninja -C "$build" -t inputs "${targets[@]}")
extra=$(grep -E '(^|/)(tests|bench|tools)/|gtest|gmock|benchmark' <<<"$inputs" || true)
[ -z "$extra" ] || fail "the programs need more than their own code:"$'\n'"$extra"

data="$build/share/qv217r-config"
for item in skins/skin_config.ini lang/eng.txt config-set.ini Icon.ico IconUnplug.ico; do
  [ -e "$data/$item" ] || fail "$data/$item missing after configuring"
done
exit $failed
