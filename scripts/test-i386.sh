#!/usr/bin/env bash
# usage: test-i386.sh [build dir]
# Builds the producer and its end-to-end tests (those that load the .cti through the C API) for i386 with
# Debian's i686 cross compiler, and runs them under qemu-i386: the 32-bit producer, its stdcall exports and its
# record sizes. The i386 libraries come unpacked in a sysroot kept between runs (scripts/i386-sysroot.sh).
#   build dir   where to build (default build-i386/ in the source tree)
# Environment: QRV_JOBS, the compile jobs and the tests run at once (default: one per processor);
# QRV_I386_SYSROOT, the sysroot (default ~/.cache/qrv/sysroot-i386).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/usage.bash"
answer_help "$@"
check_no_options "$@"
(($# <= 1)) || usage_error "one build dir at most"
build_dir=${1:-$root/build-i386}
sysroot=${QRV_I386_SYSROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/qrv/sysroot-i386}

"$root/scripts/setup.sh"

start=$(date +%s)
"$root/scripts/i386-sysroot.sh" "$sysroot"
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/i386-toolchain.cmake" -DQRV_I386_SYSROOT="$sysroot" \
  -DQRV_END_TO_END_TESTS_ONLY=ON -DQRV_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir" -j "${QRV_JOBS:-$(nproc)}" --target tests_all
ctest --test-dir "$build_dir" -j "${QRV_JOBS:-$(nproc)}" --output-on-failure --timeout 300
echo "i386 stage: $(($(date +%s) - start)) s"
