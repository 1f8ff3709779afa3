#!/usr/bin/env bash
# usage: build-windows.sh [build dir]
# Builds the producer for Windows x86_64 (Release, no tests) with Debian's mingw-w64 compilers: one DLL,
# <build dir>/producer/qrv_virtcam.cti, which needs no other file beside it and has its symbol table stripped, and
# <build dir>/tools/tl_info/qrv_tl_info.exe. The libraries it links come from scripts/windows-deps.sh, built once
# into a cache.
#   build dir   where to build (default build-windows/ in the source tree)
# Environment: QRV_JOBS, the compile jobs (default: one per processor); QRV_WINDOWS_DEPS, the libraries' cache
# (default ~/.cache/qrv/windows-deps-x86_64).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/usage.bash"
answer_help "$@"
check_no_options "$@"
(($# <= 1)) || usage_error "one build dir at most"
build_dir=${1:-$root/build-windows}
deps=${QRV_WINDOWS_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/qrv/windows-deps-x86_64}

"$root/scripts/setup.sh"
"$root/scripts/windows-deps.sh" "$deps"
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-toolchain.cmake" -DQRV_WINDOWS_DEPS="$deps" \
  -DQRV_BUILD_TESTS=OFF -DQRV_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir" -j "${QRV_JOBS:-$(nproc)}" --target qrv_virtcam qrv_tl_info
# The exports stay; the names of everything else only made the file larger.
x86_64-w64-mingw32-strip "$build_dir/producer/qrv_virtcam.cti" "$build_dir/tools/tl_info/qrv_tl_info.exe"
echo "Windows producer: $build_dir/producer/qrv_virtcam.cti"
