#!/usr/bin/env bash
# The main job: set up, build in Release, then grab 100 frames from the default virtual camera, write the
# first and the last as PNG files into build/grab/ and print the delivered, lost and underrun counts.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release
if [ -x "$root/build/tools/grab/qrv_grab" ]; then
  mkdir -p "$root/build/grab"
  exec "$root/build/tools/grab/qrv_grab" "$root/build/producer/qrv_virtcam.cti" \
    --frames 100 --save first,last --png-prefix "$root/build/grab/frame" "$@"
fi
exec "$root/build/tools/tl_info/qrv_tl_info" "$root/build/producer/qrv_virtcam.cti"
