#!/usr/bin/env bash
# script_usage_test.sh <scripts dir>: every script of the folder, copied into a scratch tree, with stand-ins
# for the package, build and test tools on PATH that record each call. --help and -h print the usage and call
# nothing; bad arguments are refused with status 2 before anything runs; soak.sh passes what follows the
# seconds on to the soak program; run.sh --help shows the tool's options only once the tool is built.
set -uo pipefail
scripts=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL [$case_name]: $*" >&2
  echo "--- stdout:" >&2
  cat "$work/out" >&2
  echo "--- stderr:" >&2
  cat "$work/err" >&2
  failures=$((failures + 1))
}

root="$work/root"
mkdir -p "$root" "$work/bin"
cp -r "$scripts" "$root/scripts"
# Stand-ins that log each call and answer as on a machine where everything is installed.
for tool in cmake ctest ninja apt-get sudo locale-gen clang-14 qemu-aarch64 qemu-i386; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/log"\n' "$tool" "$work" >"$work/bin/$tool"
done
printf '#!/bin/sh\necho "dpkg $*" >>"%s/log"\necho amd64\n' "$work" >"$work/bin/dpkg"
printf '#!/bin/sh\necho "dpkg-query $*" >>"%s/log"\necho "install ok installed amd64"\n' "$work" \
  >"$work/bin/dpkg-query"
printf '#!/bin/sh\necho "locale $*" >>"%s/log"\necho de_DE.utf8\n' "$work" >"$work/bin/locale"
chmod +x "$work/bin"/*

# run_script <script> <argument>...: output in out and err, the calls in log.
run_script() {
  : >"$work/log"
  PATH="$work/bin:$PATH" "$root/scripts/$1" "${@:2}" </dev/null >"$work/out" 2>"$work/err"
}

# What each script's usage must mention besides its usage line: arguments, defaults, environment.
declare -A mentions=(
  [bench.sh]="build dir|default build-bench|QRV_JOBS|default 3"
  [build.sh]="build dir|--target T|QRV_JOBS"
  [fuzz.sh]="seconds|default 30|target|QRV_JOBS|default 3|ASAN_OPTIONS"
  [i386-sysroot.sh]="dir|sudo"
  [run.sh]="--frames 100 --save first,last|build/grab|QRV_JOBS"
  [setup.sh]="sudo|QRV_LOCALE_GEN"
  [soak.sh]="seconds|default 600|soak options|QRV_JOBS"
  [test-aarch64.sh]="build dir|default build-aarch64|QRV_JOBS"
  [test-i386.sh]="build dir|default build-i386|QRV_JOBS|QRV_I386_SYSROOT"
  [test.sh]="--sanitize=address|--sanitize=thread|--label=L|QRV_JOBS|ASAN_OPTIONS"
  [windows-deps.sh]="--bench|dir|default ~/.cache/qrv/windows-deps-x86_64|QRV_JOBS"
  [bench-windows.sh]="build dir|default build-bench-windows|QRV_JOBS|default 3|QRV_BENCH_ROUNDS|QRV_WINDOWS_DEPS"
  [build-windows.sh]="build dir|default build-windows|QRV_JOBS|QRV_WINDOWS_DEPS"
  [test-windows.sh]="build dir|default build-windows-tests|QRV_JOBS|QRV_WINDOWS_DEPS"
)

for path in "$scripts"/*.sh; do
  script=$(basename "$path")
  for flag in --help -h; do
    case_name="$script $flag"
    run_script "$script" "$flag"
    status=$?
    [ "$status" -eq 0 ] || fail "exit status $status"
    [ -s "$work/log" ] && fail "called $(cat "$work/log")"
    [ -s "$work/err" ] && fail "wrote to stderr"
    head -1 "$work/out" | grep -Eq "^usage: $script( |\$)" || fail "no usage line first"
    [ -n "${mentions[$script]:-}" ] || fail "no row in this test's table"
    IFS='|' read -ra words <<<"${mentions[$script]:-}"
    for word in "${words[@]}"; do
      grep -qF -- "$word" "$work/out" || fail "no mention of '$word'"
    done
  done
done

# Refused with status 2 and a reason, before anything is installed or built.
while IFS='|' read -r script arguments reason; do
  read -ra argv <<<"$arguments"
  case_name="$script $arguments"
  run_script "$script" "${argv[@]}"
  status=$?
  [ "$status" -eq 2 ] || fail "exit status $status"
  [ -s "$work/log" ] && fail "called $(cat "$work/log")"
  grep -qF -- "$script: $reason" "$work/err" || fail "not: $reason"
done <<'CASES'
fuzz.sh|abc|the seconds must be a whole number of at least 1, not 'abc'
fuzz.sh|0|the seconds must be a whole number of at least 1, not '0'
fuzz.sh|1.5 port_writes|the seconds must be a whole number of at least 1, not '1.5'
fuzz.sh|30 --jobs=2|unknown option --jobs=2
soak.sh|ten|the seconds must be a whole number of at least 1, not 'ten'
soak.sh|-5|the seconds must be a whole number of at least 1, not '-5'
soak.sh|--short|the seconds must be a whole number of at least 1, not '--short'
soak.sh|90 --bogus|unknown option --bogus
soak.sh|90 --short --long|unknown option --long
soak.sh|90 30|unknown option 30
test.sh|--sanitize=memory|unknown argument --sanitize=memory
test.sh|--label|unknown argument --label
bench.sh|--quick|unknown option --quick
bench.sh|one two|one build dir at most
build.sh||no build dir
build.sh|build --target|--target needs a target
i386-sysroot.sh||one sysroot dir is needed
setup.sh|now|no arguments are taken
test-aarch64.sh|--fast|unknown option --fast
test-i386.sh|a b|one build dir at most
windows-deps.sh|a b|one dir at most
windows-deps.sh|--fresh|unknown option --fresh
windows-deps.sh|--bench a b|one dir at most
bench-windows.sh|--quick|unknown option --quick
bench-windows.sh|one two|one build dir at most
build-windows.sh|a b|one build dir at most
test-windows.sh|--quick|unknown option --quick
CASES

# The rounds of bench-windows.sh are refused alike, the value quoted and cut where it is printed.
while IFS='|' read -r rounds shown; do
  case_name="bench-windows.sh with QRV_BENCH_ROUNDS=$rounds"
  QRV_BENCH_ROUNDS=$rounds run_script bench-windows.sh
  status=$?
  [ "$status" -eq 2 ] || fail "exit status $status"
  [ -s "$work/log" ] && fail "called $(cat "$work/log")"
  grep -qF -- "bench-windows.sh: QRV_BENCH_ROUNDS is to be a whole number of 1 to 99, not $shown (" "$work/err" ||
    fail "not refused as $shown"
done <<'CASES'
0|0
100|100
1 2|1\ 2
3;rm -rf x|3\;rm\ -rf\ x
123456789012345678901234567890|12345678901234567890
CASES

# fuzz.sh takes its targets from the folders of tests/fuzz/ that hold <folder>_fuzzer.cpp: anything else named,
# the folders without one included, is refused with the list before set-up and build; a target is run.
mkdir -p "$root/tests"
cp -r "$scripts/../tests/fuzz" "$root/tests/fuzz"
fuzz_targets=$(cd "$root/tests/fuzz" && for f in */*_fuzzer.cpp; do dirname "$f"; done | tr '\n' ' ')
fuzzer="$root/build-fuzz/tests/fuzz/fuzz_port_writes"
mkdir -p "$(dirname "$fuzzer")"
printf '#!/bin/sh\necho "fuzzer $*" >>"%s/log"\n' "$work" >"$fuzzer"
chmod +x "$fuzzer"
for target in nosuch support compat; do
  case_name="fuzz.sh 1 port_writes $target"
  run_script fuzz.sh 1 port_writes "$target"
  status=$?
  [ "$status" -eq 2 ] || fail "exit status $status"
  [ -s "$work/log" ] && fail "called $(cat "$work/log")"
  grep -qF -- "fuzz.sh: unknown target '$target'; the targets are: ${fuzz_targets% }" "$work/err" ||
    fail "not refused with the targets ${fuzz_targets% }"
  [ -e "$root/build-fuzz/corpus" ] && fail "left build-fuzz/corpus/"
done
case_name="fuzz.sh 1 port_writes"
run_script fuzz.sh 1 port_writes
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q "^fuzzer -max_total_time=1 .*/tests/fuzz/port_writes/corpus\$" "$work/log" || fail "the target did not run"
[[ " $fuzz_targets" == *" port_writes "* && " $fuzz_targets" != *" support "* ]] ||
  fail "targets read as: $fuzz_targets"

# bench.sh prints the goal tables in full and fails when a benchmark misses its goal, from a stand-in stream
# benchmark's results.
bench="$root/build-bench/bench/qrv_bench_stream"
mkdir -p "$(dirname "$bench")"
printf '#!/bin/sh\nfor a; do case "$a" in --benchmark_out=*) cat "%s/stream.json" >"${a#*=}" ;; esac; done\n' \
  "$work" >"$bench"
chmod +x "$bench"
while IFS='|' read -r cpu_pct expected_status verdict; do
  case_name="bench.sh with pacing at $cpu_pct % of a core"
  printf '{"benchmarks": [{"name": "BM_Pacing/120", "run_type": "iteration", "real_time": 1, "time_unit": "ms",
    "requested_fps": 120, "error_pct": 0.1, "cpu_pct": %s}]}\n' "$cpu_pct" >"$work/stream.json"
  run_script bench.sh
  status=$?
  [ "$status" -eq "$expected_status" ] || fail "exit status $status"
  grep -qF "| 120 | 0.10 (1) | $cpu_pct (35) | $verdict |" "$work/out" || fail "no table row that says $verdict"
done <<'CASES'
10.0|0|met
80.0|1|missed
CASES
grep -qF "bench.sh: 1 goal(s) missed: BM_Pacing/120" "$work/err" || fail "the missed goal not named"

# A stand-in soak program that logs its arguments.
soak_program="$root/build-soak/tests/hostile/hostile_soak_run"
mkdir -p "$(dirname "$soak_program")"
printf '#!/bin/sh\necho "soak $*" >>"%s/log"\n' "$work" >"$soak_program"
chmod +x "$soak_program"
while IFS='|' read -r arguments expected; do
  read -ra argv <<<"$arguments"
  case_name="soak.sh $arguments"
  run_script soak.sh "${argv[@]}"
  status=$?
  [ "$status" -eq 0 ] || fail "exit status $status"
  grep -qx "soak $expected" "$work/log" || fail "the soak program had: $(grep '^soak' "$work/log")"
done <<'CASES'
|600
90|90
90 --short|90 --short
CASES

# run.sh --help: its usage, then the tool's options when the tool is built; build/grab/ is kept either way.
mkdir -p "$root/build/grab"
touch "$root/build/grab/frame_0.png"
case_name="run.sh --help before the tool is built"
run_script run.sh --frames 5 --help
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
[ -s "$work/log" ] && fail "called $(cat "$work/log")"
grep -q "^usage: run.sh" "$work/out" || fail "no usage"
grep -qF "build/tools/grab/qrv_grab --help, once run.sh has built it" "$work/out" || fail "no way to the options"
[ -f "$root/build/grab/frame_0.png" ] || fail "build/grab/ emptied"

case_name="run.sh --help once the tool is built"
tool="$root/build/tools/grab/qrv_grab"
mkdir -p "$(dirname "$tool")"
printf '#!/bin/sh\necho "tool options for $*"\n' >"$tool"
chmod +x "$tool"
run_script run.sh -h
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
[ -s "$work/log" ] && fail "called $(cat "$work/log")"
grep -q "^usage: run.sh" "$work/out" && grep -qx "tool options for --help" "$work/out" || fail "no tool options"
[ -f "$root/build/grab/frame_0.png" ] || fail "build/grab/ emptied"

# run.sh hands its options to the grab tool to check before anything is set up or built, once the tool is
# built, and before the build's frames folder is emptied in any case. The stand-in tool refuses --bogus as the
# tool does (status 2), answers a producer that cannot exist as the tool does (status 1), and else writes frame 4
# at its prefix; "cmake --build" puts it in place.
printf '#!/bin/sh\necho "qrv_grab $*" >>"%s/log"\ncase " $* " in *" --bogus "*) echo "unknown option --bogus" >&2; echo "usage: qrv_grab" >&2; exit 2 ;; esac\ncase "$1" in /dev/null/*) exit 1 ;; esac\nwhile [ $# -gt 1 ]; do [ "$1" != --png-prefix ] || echo frame >"$2_4.png"; shift; done\n' \
  "$work" >"$work/tool"
chmod +x "$work/tool"
mv "$work/bin/cmake" "$work/cmake"
printf '#!/bin/sh\necho "cmake $*" >>"%s/log"\n[ "$1" != --build ] || cp "%s" "%s"\n' "$work" "$work/tool" "$tool" \
  >"$work/bin/cmake"
chmod +x "$work/bin/cmake"
not_the_tool() { grep -v '^qrv_grab ' "$work/log"; }
while IFS='|' read -r built arguments; do
  case_name="run.sh $arguments refused, the tool ${built}"
  rm -f "$tool"
  [ "$built" = "built before" ] && cp "$work/tool" "$tool"
  touch "$root/build/grab/frame_0.png"
  run_script run.sh "$arguments"
  status=$?
  [ "$status" -eq 2 ] || fail "exit status $status"
  grep -qxF "run.sh: unknown option --bogus (see run.sh --help)" "$work/err" || fail "no reason"
  if [ "$built" = "built before" ]; then
    not_the_tool | grep -q . && fail "called $(not_the_tool)"
  else
    grep -q "^cmake --build" "$work/log" || fail "not built"
  fi
  grep -q "^qrv_grab $root/build/producer" "$work/log" && fail "grabbed"
  [ -f "$root/build/grab/frame_0.png" ] || fail "build/grab/ emptied"
done <<'CASES'
built before|--bogus
built by this run|--bogus
CASES

case_name="run.sh --frames 5 grabs once the tool took its options, and build/grab/ holds only this run's frames"
run_script run.sh --frames 5
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
[ "$(sed -n '1s/ .*//p' "$work/log")" = qrv_grab ] || fail "not checked first"
tail -1 "$work/log" | grep -qxF "qrv_grab $root/build/producer/qrv_virtcam.cti --save first,last --png-prefix $root/build/grab/frame --frames 5" ||
  fail "not grabbed last"
[ "$(ls "$root/build/grab" 2>/dev/null | xargs)" = frame_4.png ] || fail "build/grab/ holds: $(ls "$root/build/grab")"
mv "$work/cmake" "$work/bin/cmake"

# test.sh takes its labels from the CMakeLists of tests/ and bench/, bench/'s and the install check's in the Release
# build only, and the label of a test that names none: any other label is refused with the labels before set-up
# and build.
(cd "$scripts/.." && find tests bench -name CMakeLists.txt -exec cp --parents {} "$root" \; &&
  cp --parents cmake/Testing.cmake "$root")
while IFS='|' read -r arguments reason named unnamed; do
  read -ra argv <<<"$arguments"
  case_name="test.sh $arguments"
  run_script test.sh "${argv[@]}"
  status=$?
  [ "$status" -eq 2 ] || fail "exit status $status"
  [ -s "$work/log" ] && fail "called $(cat "$work/log")"
  listed=$(sed -n "s/^test.sh: $reason: \(.*\) (see test.sh --help)\$/\1/p" "$work/err")
  [ -n "$listed" ] || fail "not: $reason"
  for label in $named; do
    [[ " $listed " == *" $label "* ]] || fail "$label not among the labels: $listed"
  done
  [[ " $listed " != *" $unnamed "* ]] || fail "$unnamed among the labels: $listed"
done <<'CASES'
--label=nosuch|unknown label 'nosuch'; the labels are|unit concurrency bench_smoke install|nosuch
--sanitize=address --label=bench_smoke|unknown label 'bench_smoke'; the labels with --sanitize=address are|unit concurrency|bench_smoke
--sanitize=address --label=install|unknown label 'install'; the labels with --sanitize=address are|unit concurrency|install
CASES

# test.sh runs the tests with TMPDIR in a folder of its own, which it removes: what they leave there fails the run,
# named. The stand-in ctest notes the folder and leaves the file LEAVE names in it.
printf '#!/bin/sh\necho "ctest $*" >>"%s/log"\necho "$TMPDIR" >"%s/tmpdir"\n[ -z "$LEAVE" ] || touch "$TMPDIR/$LEAVE"\n' \
  "$work" "$work" >"$work/bin/ctest"
while IFS='|' read -r leave expected_status; do
  case_name="test.sh --label=unit, the tests leaving '$leave'"
  LEAVE=$leave run_script test.sh --label=unit
  status=$?
  [ "$status" -eq "$expected_status" ] || fail "exit status $status"
  tmpdir=$(cat "$work/tmpdir")
  [ -n "$tmpdir" ] && [ "$tmpdir" != "${TMPDIR:-/tmp}" ] || fail "the tests ran with TMPDIR $tmpdir"
  [ -e "$tmpdir" ] && fail "$tmpdir left"
  if [ -n "$leave" ]; then
    grep -qxF "test.sh: the tests left in the temporary folder: $leave" "$work/err" || fail "not named"
  fi
done <<'CASES'
|0
qrv_left_behind|1
CASES
printf '#!/bin/sh\necho "ctest $*" >>"%s/log"\n' "$work" >"$work/bin/ctest"

# test.sh builds what it runs: everything without a label in the Release build, only a label's tests with one.
while IFS='|' read -r arguments build; do
  read -ra argv <<<"$arguments"
  case_name="test.sh $arguments builds"
  run_script test.sh "${argv[@]}"
  status=$?
  [ "$status" -eq 0 ] || fail "exit status $status"
  grep -Eqx "cmake --build $root/$build" "$work/log" || fail "built: $(grep '^cmake --build' "$work/log")"
done <<'CASES'
|build -j [0-9]+
--label=unit|build -j [0-9]+ --target tests_unit
--label=bench_smoke|build -j [0-9]+ --target tests_bench_smoke
--sanitize=address|build-address -j [0-9]+ --target tests_all
--sanitize=thread --label=concurrency|build-thread -j [0-9]+ --target tests_concurrency
CASES

exit $((failures > 0))
