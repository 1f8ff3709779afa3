#!/usr/bin/env bash
# usage: run.sh [qrv_grab options...]
# Sets up, builds the producer, the grab tool and qrv_tl_info in build/ (Release; no tests, no benchmarks), then grabs
# frames from the default virtual camera and prints what arrived (complete and incomplete frames, empty
# buffers) and the frame rate.
#   qrv_grab options   go to the tool as they are; by default run.sh adds
#                        --frames 100 --save first,last --png-prefix build/grab/frame
#                      (the first and the last of 100 frames into build/grab/), each unless the caller
#                      gives a --frames, --save or --png-prefix of their own
# build/grab/ keeps the files of the last run that wrote a frame: a run that writes one leaves only its own
# frames there (also when it fails later), and a run that writes none (a misspelt feature, no frame in time) leaves
# the earlier files as they were. A --png-prefix of the caller's leaves build/grab/ alone.
# Options the tool refuses are refused with status 2 before anything is set up or built once the tool is
# built (the first time, after the build), and always before the grab.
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
# build/grab/ is made only for the grab, and the tool refuses a prefix whose folder is not there: the check takes
# the build folder, which holds the tool.
checked=("${frames[@]}" "${save[@]}" "$@")
((${#prefix[@]} == 0)) || checked=("${frames[@]}" "${save[@]}" --png-prefix "$root/build/frame" "$@")

# check_options: refuses what the tool refuses. The tool checks its whole command line before it loads the
# producer (status 2 for a wrong one), so a producer that cannot exist lets it check the options and stop
# (status 1, no such file) without grabbing.
check_options() {
  local status=0 reason
  reason=$("$grab" /dev/null/no-producer.cti "${checked[@]}" 2>&1 >/dev/null) || status=$?
  case $status in
    1) ;;
    2)
      reason=${reason%%$'\n'*}
      usage_error "${reason#qrv_grab: }"
      ;;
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
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release --target qrv_virtcam --target qrv_grab --target qrv_tl_info
# Again with the tool just built, whose options may have changed.
check_options

frames_dir="$root/build/grab"
# keep_frames: at the end, however the run ends: the earlier run's files come back unless this run wrote a frame.
keep_frames() {
  if [ -z "$(ls -A "$frames_dir")" ]; then
    rmdir "$frames_dir"
    [ ! -e "$previous/grab" ] || mv "$previous/grab" "$frames_dir"
  fi
  rm -rf "$previous"
}
if ((${#prefix[@]} > 0)); then
  # The run writes into an empty folder, so that no earlier frame sits beside this run's under the same names.
  previous=$(mktemp -d "$root/build/grab-previous.XXXXXX")
  [ ! -e "$frames_dir" ] || mv "$frames_dir" "$previous/grab"
  mkdir "$frames_dir"
  trap keep_frames EXIT
fi
status=0
"$grab" "$root/build/producer/qrv_virtcam.cti" "${arguments[@]}" || status=$?
exit $status
