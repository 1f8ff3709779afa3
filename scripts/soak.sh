#!/usr/bin/env bash
# usage: soak.sh [seconds] [soak options...]
# Soak run, not part of the suite: four devices acquiring at a high rate while features and frame sources
# (pattern, image file, image directory) change and user sets load between runs. Builds in build-soak/
# (Release). It judges the producer, not the machine: a busy machine slows the run but does not fail it.
# Fails when memory (the heap's bytes in use, and resident memory) keeps growing with the change rounds over
# the later half of the run past its limit (judged once there are 400 rounds, two minutes or more), or grows
# 100 times faster than that (judged in any run whose later half has 20 rounds, a quarter of a minute); a frame
# was lost (a frame ID skipped), a frame ID came again or below the one before, or a frame was incomplete or
# short; a frame's bytes differ from what its source must deliver for its frame ID (the device, the frame, the
# first wrong byte, when the wrong frames began and how many are all zero are named); a device's delivery (of its test pattern and
# image file) fell below a twentieth of its own rate over the first half of the run, or of its peers' course,
# or it fell silent while they delivered, or it stayed silent from its last paced frame to the end of the run
# for more than a twentieth of the run and twice its longest silence before, in change rounds and in seconds
# alike (one device stopping or all at once); frame IDs restarted other than once for every reconfiguration
# whose source delivered (a first frame whose bytes are wrong counts as wrong bytes only); a change of source
# was followed by more frames of the source it replaced than the stream's 16 buffers hold and one more, the
# switch ignored;
# a source kind (test pattern, image file, image folder) delivered less than a tenth of what the other kinds'
# rate gives over the time it was selected (judged once that is 100 frames or more); a set-up call
# failed, a feature change did not return or was answered otherwise than meant, a DSClose did not end its
# stream's handles, or handles or objects outlived the close of every module.
# A run too short to judge the memory against its limit fails too, unless it is given --short.
#   seconds        how long it runs, a whole number of at least 1 (default 600)
#   soak options   passed on to the soak program after the seconds: --short for a run too short to judge memory
#                  against its limit (a growth 100 times the limit still fails it); any other is refused before
#                  the set-up and the build
# Environment: QRV_JOBS, the compile jobs (default: one per processor).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/usage.bash"
answer_help "$@"
seconds=${1:-600}
check_seconds "$seconds"
shift || true
for option in "$@"; do
  [ "$option" = --short ] || usage_error "unknown option $option"
done
build_dir="$root/build-soak"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$build_dir" -DCMAKE_BUILD_TYPE=Release -DQRV_SANITIZE= -DQRV_BUILD_BENCH=OFF \
  --target hostile_soak_run
"$build_dir/tests/hostile/hostile_soak_run" "$seconds" "$@"
