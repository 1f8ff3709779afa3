#!/usr/bin/env bash
# shipped_build_test.sh <cmake> <source dir> <suite's build dir> <folder> <C compiler> <C++ compiler>
# <install_test.sh arguments after the build dir>: copies the sources to <folder>/sources, configures the copy as a
# packager does (-DBUILD_TESTING=OFF) in <folder>/build, checks that it looks for no test package, builds only what
# ships (the producer and the two tools), and checks its install with install_test.sh: the files, the installed
# tools grabbing from the installed producer, and a copy of the examples built against the install. Then it checks
# that this producer, made in other folders, is the same bytes as the suite's, a Release build of the checkout
# with the tests on, built before: the folders a build is made in do not reach it. That case is skipped, naming
# why, with exit status 77 when nothing failed, when the suite's build is set up otherwise. Last, that the producer
# names none of its folders. The folder is kept, and the copy keeps the files' times, so that a second run builds
# only what changed.
set -uo pipefail
cmake=$1
source_dir=$2
suite=$3
folder=$4
c_compiler=$5
cxx_compiler=$6
shift 6
source "$(dirname "$0")/script_cases.bash"
copy="$folder/sources"
build="$folder/build"
producer=producer/qrv_virtcam.cti
skipped=0

# skip <why>: the case is left out, and the run says so.
skip() {
  echo "SKIP [$case_name]: $*" >&2
  skipped=1
}

# The sources as the checkout holds them, its changes not yet committed included, without its build folders.
# tar keeps the files' times: the build compiles again only what is newer than its last build.
rm -rf "${copy:?}"
mkdir -p "$copy"
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # A file deleted but not yet committed is listed, and left out; the suite's build folder, even when git does not
  # ignore it, is left out, since the copy is made in it.
  outside_suite=()
  [[ "$suite" != "$source_dir"/* ]] || outside_suite=(":(exclude)${suite#"$source_dir"/}")
  (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard -- . "${outside_suite[@]}" |
    tar -cf - --null --no-recursion --ignore-failed-read -T - 2>/dev/null) | tar -xf - -C "$copy"
else
  tar -C "$source_dir" --exclude='./build*' -cf - . | tar -xf - -C "$copy"
fi

# As Debian's helpers configure: tests off through CMake's own switch.
case_name="a build without tests, of a copy of the sources elsewhere, configures without a warning"
"$cmake" -S "$copy" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_C_COMPILER="$c_compiler" -DCMAKE_CXX_COMPILER="$cxx_compiler" >"$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
grep -qiE "CMake Warning|not built" "$work/out" && fail "a warning or a target left out"

case_name="it configures with the tests and benchmarks off, by BUILD_TESTING alone"
cache="$build/CMakeCache.txt"
grep -qx "QRV_BUILD_TESTS:BOOL=OFF" "$cache" && grep -qx "QRV_BUILD_BENCH:BOOL=OFF" "$cache" ||
  fail "tests or benchmarks on"
# A package looked for leaves its folder in the cache, found or not.
grep -qE "^(GTest|benchmark)_DIR:" "$cache" && fail "GoogleTest or Google Benchmark looked for"

case_name="a build without tests builds the producer and the tools"
"$cmake" --build "$build" -j "${QRV_JOBS:-$(nproc)}" --target qrv_virtcam qrv_grab qrv_tl_info >"$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q "warning:" "$work/out" && fail "the compiler warned"
((failures == 0)) || exit 1

"$(dirname "$0")/install_test.sh" "$cmake" "$build" "$@" || failures=$((failures + 1))

# settings <cache>: what of a build's settings may reach the bytes it makes, one NAME=value a line, sorted: the
# generator, the build type, the toolchain and its flags, and the project's options but the switches of the tests
# and benchmarks.
settings_names='^(CMAKE_(GENERATOR|BUILD_TYPE|TOOLCHAIN_FILE|INTERPROCEDURAL_OPTIMIZATION|AR|RANLIB|LINKER)'
settings_names+='|CMAKE_[A-Z]+_COMPILER(_AR|_RANLIB)?|CMAKE_[A-Z_]+_FLAGS(_[A-Z]+)?|QRV_[A-Z_]+):'
settings() {
  grep -E "$settings_names" "$1" | grep -vE '^QRV_BUILD_(TESTS|BENCH):' | sed -E 's/^([^:]*):[^=]*=/\1=/' | sort
}
# only_in <settings> <settings>: those of the first that the second has not, on one line.
only_in() {
  local settings
  settings=$(comm -23 "$1" "$2" | paste -sd ' ')
  echo "${settings:-none of them}"
}

case_name="the producer built in other folders is the same bytes as the suite's"
settings "$cache" >"$work/shipped_settings"
# The suite's options that a build without tests has not are those of the tests' own folders.
settings "$suite/CMakeCache.txt" |
  awk -F= 'NR == FNR { shipped[$1]; next } /^CMAKE_/ || $1 in shipped' "$work/shipped_settings" - \
    >"$work/suite_settings"
if ! cmp -s "$work/suite_settings" "$work/shipped_settings"; then
  skip "the suite's build ($suite) is set up otherwise, so its producer is not the one to compare: it has" \
    "$(only_in "$work/suite_settings" "$work/shipped_settings"); a build as a packager's has" \
    "$(only_in "$work/shipped_settings" "$work/suite_settings")"
else
  cmp "$suite/$producer" "$build/$producer" >"$work/out" 2>&1 || fail "they differ"
fi

case_name="the producer names no folder it was built from"
grep -caF -e "$source_dir" -e "$copy" -e "$build" "$build/$producer" >"$work/out"
[ "$(cat "$work/out")" = 0 ] || fail "the producer names its source or build folder"

((failures == 0)) || exit 1
exit $((skipped == 0 ? 0 : 77))
