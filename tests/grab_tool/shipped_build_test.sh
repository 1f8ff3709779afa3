#!/usr/bin/env bash
# shipped_build_test.sh <cmake> <source dir> <build dir> <C compiler> <C++ compiler> <install_test.sh arguments
# after the build dir>: configures the project without tests and benchmarks in the build dir, as a packager does,
# builds only what ships (the producer and the two tools), and checks its install with install_test.sh: the files,
# the installed tools grabbing from the installed producer, and a copy of the examples built against the install.
# Then it builds the producer again from a copy of the sources in a scratch folder, and checks that the two are the
# same bytes: the folders a build is made in do not reach it. The build dir is kept, so that a second run builds
# only what changed there.
set -uo pipefail
cmake=$1
source_dir=$2
build=$3
c_compiler=$4
cxx_compiler=$5
shift 5
source "$(dirname "$0")/script_cases.bash"

case_name="a build without tests configures without a warning"
"$cmake" -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQRV_BUILD_TESTS=OFF \
  -DQRV_BUILD_BENCH=OFF -DCMAKE_C_COMPILER="$c_compiler" -DCMAKE_CXX_COMPILER="$cxx_compiler" >"$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
grep -qiE "CMake Warning|not built" "$work/out" && fail "a warning or a target left out"

case_name="a build without tests builds the producer and the tools"
"$cmake" --build "$build" -j "${QRV_JOBS:-$(nproc)}" --target qrv_virtcam qrv_grab qrv_tl_info >"$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q "warning:" "$work/out" && fail "the compiler warned"
((failures == 0)) || exit 1

"$(dirname "$0")/install_test.sh" "$cmake" "$build" "$@" || failures=$((failures + 1))

# The sources as the checkout holds them, its changes not yet committed included, without its build folders.
case_name="a copy of the sources elsewhere configures as the build dir was"
copy="$work/elsewhere/sources"
mkdir -p "$copy"
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # A file deleted but not yet committed is listed, and left out.
  (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
    tar -cf - --null --no-recursion --ignore-failed-read -T - 2>/dev/null) | tar -xf - -C "$copy"
else
  tar -C "$source_dir" --exclude='./build*' -cf - . | tar -xf - -C "$copy"
fi
"$cmake" -S "$copy" -B "$work/elsewhere/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQRV_BUILD_TESTS=OFF \
  -DQRV_BUILD_BENCH=OFF -DCMAKE_C_COMPILER="$c_compiler" -DCMAKE_CXX_COMPILER="$cxx_compiler" >"$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"

case_name="the producer built from another folder is the same bytes"
"$cmake" --build "$work/elsewhere/build" -j "${QRV_JOBS:-$(nproc)}" --target qrv_virtcam >"$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
cmp "$build/producer/qrv_virtcam.cti" "$work/elsewhere/build/producer/qrv_virtcam.cti" >"$work/out" 2>&1 ||
  fail "they differ"
grep -caF "$source_dir" "$build/producer/qrv_virtcam.cti" >"$work/out"
[ "$(cat "$work/out")" = 0 ] || fail "the producer names its source folder"

exit $((failures > 0))
