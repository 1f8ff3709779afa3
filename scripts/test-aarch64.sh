#!/usr/bin/env bash
# usage: test-aarch64.sh [build dir]
# Cross-builds the image libraries and their tests for aarch64 (Release, no benchmarks) and runs them under
# qemu-aarch64, where the default options pick the NEON backend.
#   build dir   where to build (default build-aarch64/ in the source tree)
# Environment: QRV_JOBS, the compile jobs and the tests run at once (default: one per processor).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/usage.bash"
answer_help "$@"
check_no_options "$@"
(($# <= 1)) || usage_error "one build dir at most"
build_dir=${1:-$root/build-aarch64}
sysroot=/usr/aarch64-linux-gnu

"$root/scripts/setup.sh"

start=$(date +%s)
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQRV_IMAGE_LIBRARIES_ONLY=ON -DQRV_BUILD_BENCH=OFF \
  -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR=aarch64 \
  -DCMAKE_C_COMPILER=aarch64-linux-gnu-gcc -DCMAKE_CXX_COMPILER=aarch64-linux-gnu-g++ \
  -DCMAKE_CROSSCOMPILING_EMULATOR="qemu-aarch64;-L;$sysroot" >/dev/null
cmake --build "$build_dir" -j "${QRV_JOBS:-$(nproc)}"
ctest --test-dir "$build_dir" -j "${QRV_JOBS:-$(nproc)}" --output-on-failure
echo "aarch64 stage: $(($(date +%s) - start)) s"
