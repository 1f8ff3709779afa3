#!/usr/bin/env bash
# shipped_build_test.sh <cmake> <source dir> <build dir> <C compiler> <C++ compiler> <install_test.sh arguments
# after the build dir>: configures the project without tests and benchmarks in the build dir, as a packager does,
# builds only what ships (the producer and the two tools), and checks its install with install_test.sh: the files,
# the installed tools grabbing from the installed producer, and a copy of the examples built against the install.
# The build dir is kept, so that a second run builds only what changed.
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

"$(dirname "$0")/install_test.sh" "$cmake" "$build" "$@"
