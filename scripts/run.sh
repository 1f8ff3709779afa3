#!/usr/bin/env bash
# usage: run.sh [qrv_grab options...]
# Sets up, builds the producer and the grab tool in build/ (Release; no tests, no benchmarks), then grabs
# frames from the default virtual camera and prints the delivered, lost and underrun counts.
#   qrv_grab options   go to the tool as they are; by default run.sh adds
#                        --frames 100 --save first,last --png-prefix build/grab/frame
#                      (the first and the last of 100 frames into build/grab/, which is emptied first),
#                      each unless the caller gives a --frames, --save or --png-prefix of their own
# Environment: QRV_JOBS, the compile jobs (default: one per processor).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/usage.bash"
grab="$root/build/tools/grab/qrv_grab"
# The tool's options come from the tool itself; --help builds nothing and leaves build/grab/ as it is.
if wants_help "$@"; then
  print_usage
  echo
  if [ -x "$grab" ]; then
    echo "Options of the grab tool (build/tools/grab/qrv_grab --help):"
    "$grab" --help
  else
    echo "The grab tool's options: build/tools/grab/qrv_grab --help, once run.sh has built it."
  fi
  exit 0
fi

"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release --target qrv_virtcam --target qrv_grab

frames=(--frames 100)
save=(--save first,last)
prefix=(--png-prefix "$root/build/grab/frame")
for argument in "$@"; do
  case "$argument" in
    --frames) frames=() ;;
    --save) save=() ;;
    --png-prefix) prefix=() ;;
  esac
done
if ((${#prefix[@]} > 0)); then
  # Frames of an earlier run would sit beside this run's under the same names.
  rm -rf "$root/build/grab"
  mkdir -p "$root/build/grab"
fi
exec "$grab" "$root/build/producer/qrv_virtcam.cti" "${frames[@]}" "${save[@]}" "${prefix[@]}" "$@"
