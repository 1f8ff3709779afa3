#!/usr/bin/env bash
# The main job: set up, build the producer and the grab tool in Release (no tests, no benchmarks), then grab
# 100 frames from the default virtual camera, write the first and the last into build/grab/ and print the
# delivered, lost and underrun counts. Arguments go to the grab tool; a --frames, --save or --png-prefix of
# the caller's takes the place of the default one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release --target qrv_virtcam --target qrv_grab

frames=(--frames 100)
save=(--save first,last)
prefix=(--png-prefix "$root/build/grab/frame")
help=false
for argument in "$@"; do
  case "$argument" in
    --frames) frames=() ;;
    --save) save=() ;;
    --png-prefix) prefix=() ;;
    --help) help=true ;;
  esac
done
if ((${#prefix[@]} > 0)) && ! $help; then
  # Frames of an earlier run would sit beside this run's under the same names.
  rm -rf "$root/build/grab"
  mkdir -p "$root/build/grab"
fi
exec "$root/build/tools/grab/qrv_grab" "$root/build/producer/qrv_virtcam.cti" "${frames[@]}" "${save[@]}" \
  "${prefix[@]}" "$@"
