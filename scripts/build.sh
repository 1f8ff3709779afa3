#!/usr/bin/env bash
# usage: build.sh <build dir> [cmake options...] [--target T]...
# Configures with Ninja and builds the whole project, or only the targets given.
#   build dir       the build folder, made when missing
#   cmake options   passed to the configuration (-DCMAKE_BUILD_TYPE=Release, -DQRV_SANITIZE=address, ...)
#   --target T      a target to build; may be repeated (default: everything)
# Environment: QRV_JOBS, the compile jobs (default: one per processor).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/usage.bash"
answer_help "$@"
(($# > 0)) || usage_error "no build dir"
build_dir=$1
shift
options=()
targets=()
while (($# > 0)); do
  if [ "$1" = "--target" ]; then
    (($# > 1)) || usage_error "--target needs a target"
    targets+=(--target "$2")
    shift 2
  else
    options+=("$1")
    shift
  fi
done
jobs=${QRV_JOBS:-$(nproc)}
cmake -S "$root" -B "$build_dir" -G Ninja "${options[@]}" >/dev/null
cmake --build "$build_dir" -j "$jobs" "${targets[@]}"
