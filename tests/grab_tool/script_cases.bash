# Sourced by the tests of this folder, not run: a scratch folder, removed at the exit, and fail, which counts a
# failed case and shows the output the case left in out there.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL [$case_name]: $*" >&2
  echo "--- output:" >&2
  cat "$work/out" >&2
  failures=$((failures + 1))
}
