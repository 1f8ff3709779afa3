#!/usr/bin/env bash
# ci_run_test.sh <.ci/run>: the CI script in a scratch tree whose stage scripts are stand-ins that log each call,
# one of them failing after a second. The script ends with that stage's status, runs no later stage, and its
# summary lists the stages that passed, then the failed one with its time and status, then the total.
set -uo pipefail
run=$1
source "$(dirname "$0")/../grab_tool/script_cases.bash"

# summary_line_is <line> <time pattern> <text>: a summary line, "mmmm:ss  text", of that time and text.
summary_line_is() {
  [[ ${1:0:7} =~ ^\ *$2$ && ${1:7} == "  $3" ]]
}

root="$work/root"
mkdir -p "$root/.ci" "$root/scripts"
cp "$run" "$root/.ci/run"
for script in test.sh fuzz.sh test-aarch64.sh test-i386.sh test-windows.sh; do
  cat >"$root/scripts/$script" <<SH
#!/bin/sh
call="$script\${*:+ \$*}"
echo "\$call" >>"$work/log"
if [ "\$call" = "\$FAILING_CALL" ]; then
  sleep 1
  exit \$FAILING_STATUS
fi
SH
  chmod +x "$root/scripts/$script"
done

stages=(
  "Release suite"
  "AddressSanitizer + UndefinedBehaviorSanitizer suite"
  "ThreadSanitizer: concurrency tests"
  "Fuzz targets, 30 s each"
  "aarch64 image libraries under qemu"
  "i386 producer and end-to-end tests under qemu"
  "Windows x86_64 under Wine"
)
# The failing call, its status and its stage's place in the list (none: every stage passes).
while IFS='|' read -r failing_call status place; do
  case_name=${failing_call:-no stage fails}
  : >"$work/log"
  FAILING_CALL=$failing_call FAILING_STATUS=$status "$root/.ci/run" >"$work/out" 2>&1
  actual=$?
  [ "$actual" -eq "$status" ] || fail "exit status $actual, not $status"
  passed=${place:-${#stages[@]}}
  mapfile -t summary < <(sed -n '/^== Stage times (min:s) on [0-9]* cores$/,$p' "$work/out" | tail -n +2)
  expected_lines=$((passed + 1 + (${#place} > 0 ? 1 : 0)))
  ((${#summary[@]} == expected_lines)) || fail "a summary of ${#summary[@]} lines, not $expected_lines"
  for ((i = 0; i < passed; ++i)); do
    summary_line_is "${summary[i]:-}" '[0-9]+:[0-5][0-9]' "${stages[i]}" ||
      fail "summary line $((i + 1)) is not ${stages[i]}"
  done
  if [ -n "$place" ]; then
    failed="${stages[place]} failed with exit status $status"
    summary_line_is "${summary[passed]:-}" '0:0[1-9]' "$failed" || fail "the summary does not end with: $failed"
    grep -F "== $failed: 0 min " "$work/out" | grep -Eq ' [1-9] s$' || fail "no line that ends the failed stage"
    [ "$(tail -1 "$work/log")" = "$failing_call" ] || fail "a later stage ran: $(tail -1 "$work/log")"
  fi
  summary_line_is "${summary[-1]:-}" '[0-9]+:[0-5][0-9]' total || fail "no total last"
done <<'CASES'
|0|
test.sh|1|0
test-aarch64.sh|3|4
test-i386.sh|8|5
test-windows.sh|4|6
CASES

exit $((failures > 0))
