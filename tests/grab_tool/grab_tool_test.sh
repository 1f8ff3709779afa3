#!/usr/bin/env bash
# grab_tool_test.sh <qrv_grab> <producer.cti>: runs the grab tool case by case and checks its exit status,
# its messages and the files it writes.
set -uo pipefail
grab=$1
producer=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0

fail() {
  echo "FAIL [$case_name]: $*" >&2
  echo "--- output:" >&2
  cat out >&2
  failures=$((failures + 1))
}

grab() {
  "$grab" "$producer" --frames 2 --buffers 2 "$@" >out 2>&1
}

case_name="a refused value shows the producer's reason"
grab --set GeneratorSourcePath=/no/such/path
status=$?
[ "$status" -eq 1 ] || fail "exit status $status"
grep -q "GCWritePort.*failed.*Path is not a file or directory" out || fail "no reason"

case_name="a command is executed in order with the values set"
grab --set Width=64 --execute AcquisitionStop --set Height=48
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q "^Width = 64" out && grep -q "^AcquisitionStop executed" out && grep -q "^Height = 48" out ||
  fail "not applied in order"

case_name="a command given a value says how to execute it"
grab --set AcquisitionStart=1
status=$?
[ "$status" -eq 1 ] || fail "exit status $status"
grep -q "AcquisitionStart is a command: --execute AcquisitionStart" out || fail "no hint"

case_name="a format without a PNG form is written raw, named after format and size"
grab --set Width=64 --set Height=48 --set GeneratorTransformEnable=false --set PixelFormat=Mono10p \
  --save first --png-prefix "$work/f"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
raw="$work/f_0_Mono10p_64x48.raw"
[ -f "$raw" ] || fail "no $raw"
# Mono10p packs four pixels into five bytes.
[ "$(stat -c %s "$raw" 2>/dev/null)" = $((64 * 48 * 10 / 8)) ] || fail "size $(stat -c %s "$raw" 2>/dev/null)"

case_name="a PNG format is still written as PNG"
grab --set Width=64 --set Height=48 --set PixelFormat=BGR8 --save last --png-prefix "$work/p"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
[ -f "$work/p_1.png" ] || fail "no PNG"

case_name="a frame that cannot be written fails the run"
grab --save first --png-prefix "$work/missing/dir/f"
status=$?
[ "$status" -eq 1 ] || fail "exit status $status"
grep -q "frame 0 not written" out || fail "no message"

case_name="a single frame needs no more buffers than the stream's minimum, and no warning"
"$grab" "$producer" --frames 1 --set Width=64 --set Height=48 >out 2>&1
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q "^received 1 frames (0 incomplete)" out || fail "no frame"
grep -q "announced buffers" out && fail "the producer warned about the buffer count"

case_name="a saved frame beyond the run is refused before anything runs"
"$grab" "$producer" --save 10 --frames 5 >out 2>&1
status=$?
[ "$status" -eq 2 ] || fail "exit status $status"
grep -q -- "--save 10: the run has frames 0 to 4" out || fail "no reason"
grep -q "^producer" out && fail "the producer was loaded"

case_name="buffers without an image are counted as incomplete and fail the run"
mkdir -p "$work/unreadable"
for i in 1 2 3; do echo "not an image" >"$work/unreadable/x$i.png"; done
grab --timeout 300 --set GeneratorSourcePath="$work/unreadable"
status=$?
[ "$status" -eq 1 ] || fail "exit status $status"
grep -Eq "^received ([1-9][0-9]*) frames \(\1 incomplete\)" out || fail "incomplete buffers not counted"

exit $((failures > 0))
