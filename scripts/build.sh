#!/usr/bin/env bash
# build.sh <build dir> [cmake options...] [--target T]: configures and builds with Ninja
# (the whole project, or target T).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$1
shift
options=()
targets=()
while (($# > 0)); do
  if [ "$1" = "--target" ]; then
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
