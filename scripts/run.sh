#!/usr/bin/env bash
# The main job: set up, build in Release, then grab frames from the default virtual camera.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release
if [ -x "$root/build/tools/grab/qrv_grab" ]; then
  exec "$root/build/tools/grab/qrv_grab" "$root/build/producer/qrv_virtcam.cti" "$@"
fi
exec "$root/build/tools/tl_info/qrv_tl_info" "$root/build/producer/qrv_virtcam.cti"
