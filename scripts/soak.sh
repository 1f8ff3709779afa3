#!/usr/bin/env bash
# usage: soak.sh [seconds] [soak options...]
# Soak run, not part of the suite: four devices acquiring at a high rate while features and frame sources
# (pattern, image file, image directory) change and user sets load between runs. Builds in build-soak/
# (Release).
# Fails when memory (the heap's bytes in use, and resident memory) keeps growing with the change rounds over
# the later half of the run (judged once there are 400 rounds, two minutes or more), a frame was lost (a frame
# ID skipped), incomplete or short, or a feature change did not return or was answered otherwise than meant.
#   seconds        how long it runs, a whole number of at least 1 (default 600)
#   soak options   passed on to the soak program after the seconds
# Environment: QRV_JOBS, the compile jobs (default: one per processor).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/usage.bash"
answer_help "$@"
seconds=${1:-600}
check_seconds "$seconds"
shift || true
build_dir="$root/build-soak"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$build_dir" -DCMAKE_BUILD_TYPE=Release -DQRV_SANITIZE= -DQRV_BUILD_BENCH=OFF \
  --target hostile_soak_run
"$build_dir/tests/hostile/hostile_soak_run" "$seconds" "$@"
