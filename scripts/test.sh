#!/usr/bin/env bash
# Set up, build and run the whole test suite.
#   test.sh                 Release build in build/
#   test.sh --sanitize=address|thread [--label L]   sanitizer build in build-<kind>/, optionally only tests labelled L
# QRV_JOBS sets how many compile jobs and tests run at once (default: one per core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sanitize=""
label=""
for argument in "$@"; do
  case "$argument" in
    --sanitize=*) sanitize=${argument#--sanitize=} ;;
    --label=*) label=${argument#--label=} ;;
    *) echo "unknown argument: $argument" >&2; exit 2 ;;
  esac
done

"$root/scripts/setup.sh"
if [ -z "$sanitize" ]; then
  build_dir="$root/build"
  "$root/scripts/build.sh" "$build_dir" -DCMAKE_BUILD_TYPE=Release -DQRV_SANITIZE=
else
  build_dir="$root/build-$sanitize"
  # Unoptimized, with line tables only: the sanitizers' reports keep their files and lines, and the suite
  # compiles and links faster than with full debug information.
  options=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g1" "-DCMAKE_C_FLAGS_DEBUG=-O0 -g1"
    -DQRV_SANITIZE="$sanitize" -DQRV_BUILD_BENCH=OFF)
  # Only the tests that run (those of the label, if one is given): no benchmarks, no tools.
  "$root/scripts/build.sh" "$build_dir" "${options[@]}" --target "tests_${label:-all}"
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
ctest_args=(--test-dir "$build_dir" --output-on-failure -j "${QRV_JOBS:-$(nproc)}" --timeout 300)
[ -z "$label" ] || ctest_args+=(-L "$label")
ctest "${ctest_args[@]}"
