#!/usr/bin/env bash
# usage: test.sh [--sanitize=address|thread] [--label=L]
# Sets up, builds and runs the test suite; the status is not 0 when a test fails, nor when the tests leave anything
# in the temporary folder (they run with TMPDIR set to a folder of the run's own).
#   (no options)         Release build in build/ of everything (tools and benchmarks too), every test; then,
#                        alone, the install check (label install): a build without tests, installed and run
#   --sanitize=address   address and undefined-behaviour sanitizers, build in build-address/
#   --sanitize=thread    thread sanitizer, build in build-thread/
#   --label=L            only the tests labelled L (unit, concurrency; bench_smoke and install in the Release build),
#                        and only they are built; a label that no test has is refused
# Environment: QRV_JOBS, the compile jobs and the tests run at once (default: one per processor);
# ASAN_OPTIONS, UBSAN_OPTIONS and TSAN_OPTIONS (defaults: stop at the first report).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/usage.bash"
answer_help "$@"
sanitize=""
label=""
for argument in "$@"; do
  case "$argument" in
    --sanitize=address | --sanitize=thread) sanitize=${argument#--sanitize=} ;;
    --label=?*) label=${argument#--label=} ;;
    *) usage_error "unknown argument $argument" ;;
  esac
done
# A label is one that the CMakeLists give tests, those of tests/ and of bench/ in the Release build (the only one
# with benchmarks), or the one a test gets when it names none (cmake/Testing.cmake). The install check too is the
# Release build's alone.
if [ -n "$label" ]; then
  labelled=("$root/tests" "$root/cmake/Testing.cmake")
  [ -n "$sanitize" ] || labelled+=("$root/bench")
  labels=$(grep -rhoE --include=CMakeLists.txt --include=Testing.cmake 'LABELS +[a-z_]+|set\(labels [a-z_]+\)' \
    "${labelled[@]}" | sed -E 's/^(LABELS +|set\(labels )//; s/\)$//' | sort -u | xargs)
  [ -z "$sanitize" ] || labels=$(printf '%s\n' $labels | grep -vx install | xargs)
  [[ " $labels " == *" $label "* ]] ||
    usage_error "unknown label '$label'; the labels${sanitize:+ with --sanitize=$sanitize} are: $labels"
fi

"$root/scripts/setup.sh"
if [ -z "$sanitize" ]; then
  build_dir="$root/build"
  targets=()
  [ -z "$label" ] || targets=(--target "tests_$label")
  "$root/scripts/build.sh" "$build_dir" -DCMAKE_BUILD_TYPE=Release -DQRV_SANITIZE= "${targets[@]}"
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
ctest_args=(--test-dir "$build_dir" --output-on-failure --timeout 300)
# The tests' temporary files go to a folder of this run's own, which they must leave empty. Like /tmp, every user
# may make files in it, for the tests that run a consumer as another user.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/qrv-test.XXXXXX")
chmod 1777 "$scratch"
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch
if [ -n "$label" ]; then
  ctest "${ctest_args[@]}" -j "${QRV_JOBS:-$(nproc)}" -L "$label"
else
  ctest "${ctest_args[@]}" -j "${QRV_JOBS:-$(nproc)}" -LE '^install$'
  # The install check compiles the producer again in a tree of its own, with QRV_JOBS jobs: after the suite.
  [ -n "$sanitize" ] || ctest "${ctest_args[@]}" -L '^install$'
fi
left=$(ls -A "$scratch" | tr '\n' ' ')
if [ -n "$left" ]; then
  echo "test.sh: the tests left in the temporary folder: ${left% }" >&2
  exit 1
fi
