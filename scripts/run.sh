#!/usr/bin/env bash
# usage: run.sh [qrv_grab options...]
# Sets up, builds the producer and the grab tool in build/ (Release; no tests, no benchmarks), then grabs
# frames from the default virtual camera and prints what arrived (complete and incomplete frames, empty
# buffers) and the frame rate.
#   qrv_grab options   go to the tool as they are; by default run.sh adds
#                        --frames 100 --save first,last --png-prefix build/grab/frame
#                      (the first and the last of 100 frames into build/grab/, which is emptied first),
#                      each unless the caller gives a --frames, --save or --png-prefix of their own
# Options the tool refuses are refused with status 2 before anything is set up or built once the tool is
# built (the first time, after the build), and always before build/grab/ is emptied.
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
arguments=("${frames[@]}" "${save[@]}" "${prefix[@]}" "$@")

# check_options: refuses what the tool refuses. The tool checks its whole command line before it loads the
# producer (status 2 for a wrong one), so a producer that cannot exist lets it check the options and stop
# (status 1, no such file) without grabbing.
check_options() {
  local status=0 reason
  reason=$("$grab" /dev/null/no-producer.cti "${arguments[@]}" 2>&1 >/dev/null) || status=$?
  case $status in
    1) ;;
    2) usage_error "${reason%%$'\n'*}" ;;
    *)
      echo "run.sh: the grab tool could not check the options (status $status): ${reason%%$'\n'*}" >&2
      exit 1
      ;;
  esac
}

if [ -x "$grab" ]; then
  check_options
fi
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release --target qrv_virtcam --target qrv_grab
# Again with the tool just built, whose options may have changed.
check_options

if ((${#prefix[@]} > 0)); then
  # Frames of an earlier run would sit beside this run's under the same names.
  rm -rf "$root/build/grab"
  mkdir -p "$root/build/grab"
fi
exec "$grab" "$root/build/producer/qrv_virtcam.cti" "${arguments[@]}"
