#!/usr/bin/env bash
# usage: test-windows.sh [build dir]
# Builds the producer for Windows x86_64 with Debian's mingw-w64 compilers, with every test that needs no Aravis
# (the end-to-end tests of the loaded .cti, the libraries' unit tests, the sample consumer and qrv_tl_info), and
# runs them under Wine. The libraries it links come from scripts/windows-deps.sh, built once into a cache.
#   build dir   where to build (default build-windows-tests/ in the source tree)
# Environment: QRV_JOBS, the compile jobs and the tests run at once (default: one per processor);
# QRV_WINDOWS_DEPS, the libraries' cache (default ~/.cache/qrv/windows-deps-x86_64).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/usage.bash"
source "$root/scripts/wine.bash"
answer_help "$@"
check_no_options "$@"
(($# <= 1)) || usage_error "one build dir at most"
build_dir=${1:-$root/build-windows-tests}
deps=${QRV_WINDOWS_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/qrv/windows-deps-x86_64}
jobs=${QRV_JOBS:-$(nproc)}

"$root/scripts/setup.sh"

start=$(date +%s)
"$root/scripts/windows-deps.sh" "$deps"
wineprefix=$build_dir/wineprefix
mkdir -p "$wineprefix"
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-toolchain.cmake" -DQRV_WINDOWS_DEPS="$deps" \
  -DQRV_WINEPREFIX="$wineprefix" -DQRV_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir" -j "$jobs" --target tests_all

start_wine "$wineprefix"
# On a loaded machine a program under Wine can, rarely, end at once with nothing printed, before its own code runs:
# a failed test runs once more, and fails the stage when it fails again. Both tries show in the log.
ctest --test-dir "$build_dir" -j "$jobs" --output-on-failure --timeout 300 --repeat until-pass:2
echo "Windows stage: $(($(date +%s) - start)) s"
