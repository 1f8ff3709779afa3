#!/usr/bin/env bash
# shipped_build_test.sh <cmake> <source dir> <build dir> <C compiler> <C++ compiler> <install_test.sh arguments
# after the build dir>: configures the project as a packager does (-DBUILD_TESTING=OFF) in the build dir, builds
# only what ships (the producer and the two tools), and checks its install with install_test.sh: the files, the
# installed tools grabbing from the installed producer, and a copy of the examples built against the install. Then
# it configures a copy of the sources in a scratch folder alike, checks that it looks for no test package, builds
# the producer there and checks that the two producers are the same bytes: the folders a build is made in do not
# reach it. The build dir is kept, so that a second run builds only what changed there.
set -uo pipefail
cmake=$1
source_dir=$2
build=$3
c_compiler=$4
cxx_compiler=$5
shift 5
source "$(dirname "$0")/script_cases.bash"
# As Debian's helpers configure: tests off through CMake's own switch.
configure=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_C_COMPILER="$c_compiler"
  -DCMAKE_CXX_COMPILER="$cxx_compiler")

# configure_shipped <source dir> <build dir>: out holds what it printed.
configure_shipped() {
  "$cmake" -S "$1" -B "$2" "${configure[@]}" >"$work/out" 2>&1
}

case_name="a build without tests configures without a warning"
configure_shipped "$source_dir" "$build"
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
case_name="a copy of the sources elsewhere configures with the tests and benchmarks off, by BUILD_TESTING alone"
copy="$work/elsewhere/sources"
mkdir -p "$copy"
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # A file deleted but not yet committed is listed, and left out.
  (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
    tar -cf - --null --no-recursion --ignore-failed-read -T - 2>/dev/null) | tar -xf - -C "$copy"
else
  tar -C "$source_dir" --exclude='./build*' -cf - . | tar -xf - -C "$copy"
fi
configure_shipped "$copy" "$work/elsewhere/build"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
grep -qiE "CMake Warning|not built" "$work/out" && fail "a warning or a target left out"
cache="$work/elsewhere/build/CMakeCache.txt"
grep -qx "QRV_BUILD_TESTS:BOOL=OFF" "$cache" && grep -qx "QRV_BUILD_BENCH:BOOL=OFF" "$cache" ||
  fail "tests or benchmarks on"
# A package looked for leaves its folder in the cache, found or not.
grep -qE "^(GTest|benchmark)_DIR:" "$cache" && fail "GoogleTest or Google Benchmark looked for"

case_name="the producer built from another folder is the same bytes"
"$cmake" --build "$work/elsewhere/build" -j "${QRV_JOBS:-$(nproc)}" --target qrv_virtcam >"$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
cmp "$build/producer/qrv_virtcam.cti" "$work/elsewhere/build/producer/qrv_virtcam.cti" >"$work/out" 2>&1 ||
  fail "they differ"
grep -caF "$source_dir" "$build/producer/qrv_virtcam.cti" >"$work/out"
[ "$(cat "$work/out")" = 0 ] || fail "the producer names its source folder"

exit $((failures > 0))
