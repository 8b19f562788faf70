# Source it. A test that cannot get what it needs ends as skipped (77) on a developer's machine
# and as failed under CI=true, where everything is installed and a skip would pass what was
# never checked.

# Ends the test with REASON.
skip_test() {
  if [[ ${CI:-} == true ]]; then
    echo "FAIL: CI=true and the test cannot run: $*"
    exit 1
  fi
  echo "SKIP: $*"
  exit 77
}
