#!/usr/bin/env bash
# interruption_test.sh <qrv_grab> <producer.cti>: SIGINT (Ctrl-C) or SIGTERM while the grab tool writes a frame
# stops it as a consumer should stop: it leaves only whole frames under their names and no temporary file, prints
# the counts so far, and ends with status 130. A second signal may end it at once, with no more left behind.
set -uo pipefail
grab=$1
producer=$2
source "$(dirname "$0")/script_cases.bash"
cd "$work"

# A PNG ends with its IEND chunk: a cut one does not.
is_whole_png() {
  [ "$(tail -c 12 "$1" | od -An -tx1 | xargs)" = "00 00 00 00 49 45 4e 44 ae 42 60 82" ]
}

# The tool has a frame's new file open: unnamed (the kernel shows it as "#<inode> (deleted)") where the file
# system makes such files, else under a hidden name.
writing_frame() {
  ls -A "$work/frames" | grep -q '^\.f_' && return 0
  for fd in /proc/"$1"/fd/*; do
    [[ "$(readlink "$fd" 2>/dev/null)" == "$work/frames/#"*" (deleted)" ]] && return 0
  done
  return 1
}

# Each case: the signals sent, one after the other, once the tool writes its second frame. Large frames keep it
# writing most of the time; what it is doing when the signal comes does not change what must hold.
while read -r signals; do
  case_name="$signals during a save"
  rm -rf "$work/frames" && mkdir "$work/frames"
  "$grab" "$producer" --set Width=4096 --set Height=2048 --frames 20 --save "$(seq -s, 0 19)" \
    --png-prefix "$work/frames/f" >out 2>&1 &
  pid=$!
  # Progress, not a fixed sleep: a frame written, and the next one's new file open.
  for ((tries = 0; tries < 1200; ++tries)); do
    grep -q "^wrote " out && writing_frame "$pid" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  writing_frame "$pid" || fail "no frame was being written"
  for signal in $signals; do
    kill "-$signal" "$pid"
  done
  wait "$pid"
  status=$?
  [ "$status" -eq 130 ] || fail "exit status $status"
  if [ "$signals" != "INT INT" ]; then
    grep -qE "^qrv_grab: interrupted at frame [0-9]+/20$" out || fail "not said"
    grep -q "^stream: buffers delivered " out || fail "no stream counts"
    grep -q "^complete frames " out || fail "no frame counts"
  fi
  left=$(ls -A "$work/frames" | xargs)
  [[ " $left " == *" ."* ]] && fail "a temporary file is left: $left"
  for file in "$work"/frames/f_*.png; do
    [ -e "$file" ] || continue
    is_whole_png "$file" || fail "$(basename "$file") is cut: $(stat -c %s "$file") bytes"
    grep -qxF "wrote $file" out || fail "$(basename "$file") not reported written"
  done
done <<'CASES'
INT
TERM
INT INT
CASES

exit $((failures > 0))
