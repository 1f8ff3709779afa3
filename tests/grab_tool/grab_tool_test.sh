#!/usr/bin/env bash
# grab_tool_test.sh <qrv_grab> <producer.cti> <shared library that is no producer> <configuration file variable>:
# runs the grab tool case by case and checks its exit status, its messages and the files it writes.
set -uo pipefail
grab=$1
producer=$2
not_a_producer=$3
config_file_variable=$4
source "$(dirname "$0")/script_cases.bash"
cd "$work"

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

# Each format is written as PNG (bit depth and PNG colour type: 0 grey, 2 RGB) or as its raw bytes (bits
# per pixel). The ADI formats hold angle, degree and intensity (and a reserved zero), which no viewer shows as
# colours or alpha.
while read -r format form depth_or_bits colour_type; do
  case_name="$format is written as $form"
  rm -f "$work"/f_*
  grab --set Width=64 --set Height=48 --set GeneratorTransformEnable=false --set PixelFormat="$format" \
    --save last --png-prefix "$work/f"
  status=$?
  [ "$status" -eq 0 ] || fail "exit status $status"
  png="$work/f_1.png"
  raw="$work/f_1_${format}_64x48.raw"
  if [ "$form" = png ]; then
    [ -f "$png" ] && [ ! -f "$raw" ] || fail "no PNG alone: $(ls "$work"/f_* 2>/dev/null)"
    # The IHDR chunk's bit depth and colour type follow the signature, the chunk header, width and height.
    header=$(od -An -tu1 -j24 -N2 "$png" | xargs)
    [ "$header" = "$depth_or_bits $colour_type" ] || fail "bit depth and colour type $header"
  else
    [ -f "$raw" ] && [ ! -f "$png" ] || fail "no raw file alone: $(ls "$work"/f_* 2>/dev/null)"
    [ "$(stat -c %s "$raw" 2>/dev/null)" = $((64 * 48 * depth_or_bits / 8)) ] ||
      fail "size $(stat -c %s "$raw" 2>/dev/null)"
  fi
done <<'FORMATS'
Mono8 png 8 0
BayerRG16 png 16 0
PolarizedMono8 png 8 0
BGR8 png 8 2
BGRa8 png 8 2
BGRa16 png 16 2
Mono10p raw 10
YUV422_8 raw 16
PolarizedADIMono8 raw 32
PolarizedADIMono16 raw 64
PolarizedADIRGB8 raw 64
FORMATS

# The folder of --png-prefix is checked before the producer is loaded: one that is missing, not a folder, or that
# the tool cannot write in (/sys refuses new files even to root) is refused with status 2, named. A prefix that
# names a folder is taken as that folder with the file name "frame". Each case: the prefix, the status, the
# line the tool prints (a failure or the file written).
mkdir -p "$work/shots" && echo "a file" >"$work/plain"
unwritable=/sys
if [ "$(id -u)" -ne 0 ]; then
  mkdir -p "$work/readonly" && chmod 555 "$work/readonly"
  unwritable="$work/readonly"
fi
while IFS='|' read -r prefix expected_status line; do
  case_name="--png-prefix $prefix"
  rm -f "$work"/shots/*
  grab --save first --set Width=64 --set Height=48 --png-prefix "$prefix"
  status=$?
  [ "$status" -eq "$expected_status" ] || fail "exit status $status"
  grep -qxF "$line" out || fail "not: $line"
  if [ "$expected_status" -eq 2 ]; then
    grep -q "^producer" out && fail "the producer was loaded"
  else
    # The check of the folder leaves nothing in it.
    [ "$(ls -A "$work/shots" | xargs)" = "$(basename "${line#wrote }")" ] || fail "left: $(ls -A "$work/shots")"
  fi
done <<CASES
$work/missing/dir/f|2|qrv_grab: --png-prefix $work/missing/dir/f: the folder $work/missing/dir does not exist
$work/plain/f|2|qrv_grab: --png-prefix $work/plain/f: $work/plain is not a folder
$unwritable/f|2|qrv_grab: --png-prefix $unwritable/f: cannot write in the folder $unwritable: Permission denied
$work/shots/|0|wrote $work/shots/frame_0.png
$work/shots|0|wrote $work/shots/frame_0.png
$work/shots/f|0|wrote $work/shots/f_0.png
CASES

# The current folder, where frames go for a --png-prefix without a folder, is named as the folder it is; without
# --png-prefix, the message quotes none.
while IFS='|' read -r arguments line; do
  read -ra argv <<<"$arguments"
  case_name="current folder $unwritable, $arguments"
  (cd "$unwritable" && "$grab" "$producer" --frames 1 "${argv[@]}") >out 2>&1
  status=$?
  [ "$status" -eq 2 ] || fail "exit status $status"
  grep -qxF "$line" out || fail "not: $line"
done <<CASES
--save 0|qrv_grab: cannot write in the current folder $unwritable: Permission denied (frames go there without --png-prefix)
--save 0 --png-prefix shot|qrv_grab: --png-prefix shot: cannot write in the current folder $unwritable: Permission denied
CASES

case_name="a folder where a saved frame's file goes is refused before the acquisition"
mkdir -p "$work/taken/f_1.png"
grab --save 0,1 --set Width=64 --set Height=48 --png-prefix "$work/taken/f"
status=$?
[ "$status" -eq 1 ] || fail "exit status $status"
grep -qxF "qrv_grab: frame 1 cannot be written: $work/taken/f_1.png is a folder" out || fail "no reason"
grep -q "^wrote\|^complete frames" out && fail "acquired"
[ "$(ls -A "$work/taken" | xargs)" = f_1.png ] || fail "left: $(ls -A "$work/taken")"

case_name="a frame saved through a link replaces the file it points to, which keeps its permission bits"
mkdir -p "$work/linked/kept" && echo "old" >"$work/linked/kept/f_0.png" && chmod 600 "$work/linked/kept/f_0.png"
ln -s kept/f_0.png "$work/linked/f_0.png"
grab --save 0 --set Width=64 --set Height=48 --png-prefix "$work/linked/f"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
[ "$(readlink "$work/linked/f_0.png")" = kept/f_0.png ] || fail "the link is gone"
[ "$(head -c 4 "$work/linked/kept/f_0.png" | od -An -c | xargs)" = "211 P N G" ] || fail "not replaced by the frame"
[ "$(stat -c %a "$work/linked/kept/f_0.png")" = 600 ] || fail "mode $(stat -c %a "$work/linked/kept/f_0.png")"
[ "$(ls -A "$work/linked" "$work/linked/kept" | xargs)" = "$work/linked: f_0.png kept $work/linked/kept: f_0.png" ] ||
  fail "left: $(ls -A "$work/linked" "$work/linked/kept")"

case_name="a frame over a read-only file fails and leaves the file"
mkdir -p "$work/kept" && echo "old" >"$work/kept/f_0.png" && chmod 444 "$work/kept/f_0.png"
grab --save 0 --set Width=64 --set Height=48 --png-prefix "$work/kept/f"
status=$?
[ "$status" -eq 1 ] || fail "exit status $status"
grep -qxF "qrv_grab: frame 0 not written: $work/kept/f_0.png: the file is read-only" out || fail "no reason"
[ "$(cat "$work/kept/f_0.png")" = old ] || fail "replaced"
[ "$(ls -A "$work/kept" | xargs)" = f_0.png ] || fail "left: $(ls -A "$work/kept")"

case_name="a single frame needs no more buffers than the stream's minimum, and no warning"
"$grab" "$producer" --frames 1 --set Width=64 --set Height=48 >out 2>&1
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q "^complete frames 1, incomplete 0, empty buffers returned at the stop 0;" out || fail "no frame"
grep -q "announced buffers" out && fail "the producer warned about the buffer count"

case_name="a saved frame beyond the run is refused before anything runs"
"$grab" "$producer" --save 10 --frames 5 >out 2>&1
status=$?
[ "$status" -eq 2 ] || fail "exit status $status"
grep -q -- "--save 10: the run has frames 0 to 4" out || fail "no reason"
grep -q "^producer" out && fail "the producer was loaded"

# A run that gets no frame fails, and its last line counts no frame: neither when nothing is delivered (a
# device waiting for a trigger) nor when the stream hands back at the stop the buffers it could not fill
# (a folder of unreadable images).
mkdir -p "$work/unreadable"
for i in 1 2 3; do echo "not an image" >"$work/unreadable/x$i.png"; done
while IFS='|' read -r setting returned; do
  case_name="no frame with $setting"
  grab --timeout 300 --set "$setting"
  status=$?
  [ "$status" -eq 1 ] || fail "exit status $status"
  grep -q "no frame within 300 ms" out || fail "no timeout"
  grep -Eq "^complete frames 0, incomplete 0, empty buffers returned at the stop $returned;" out ||
    fail "not counted apart"
  # The stream's own count is of buffers, the empty ones included, not of frames.
  empty=$(sed -n 's/^complete frames 0, incomplete 0, empty buffers returned at the stop \([0-9]*\);.*/\1/p' out)
  grep -q "^stream: buffers delivered ${empty:-?} (empty ones included), transmission drops 0, underruns 0$" out ||
    fail "the stream's line does not count the $empty empty buffers"
done <<CASES
TriggerMode=On|0
GeneratorSourcePath=$work/unreadable|[1-9][0-9]*
CASES

# Every line about a failure starts with "qrv_grab: " and, with stdout and stderr piped into one, comes after
# the listing written before it. Each case: its exit status, its options, the line of the listing the failure
# follows (none for a wrong command line, refused before anything is listed), the failure line.
while IFS='|' read -r expected_status arguments listed failure; do
  read -ra argv <<<"$arguments"
  case_name="failure line for $arguments"
  "$grab" "$producer" --frames 2 --buffers 2 "${argv[@]}" 2>&1 | tr '\r' '\n' >out
  status=${PIPESTATUS[0]}
  [ "$status" -eq "$expected_status" ] || fail "exit status $status"
  failure_at=$(grep -nxE -m1 "$failure" out | cut -d: -f1)
  [ -n "$failure_at" ] || fail "no line /$failure/"
  if [ -n "$listed" ]; then
    listed_at=$(grep -nE -m1 "$listed" out | cut -d: -f1)
    [ -n "$listed_at" ] && [ -n "$failure_at" ] && [ "$listed_at" -lt "$failure_at" ] ||
      fail "/$listed/ (line ${listed_at:-none}) not before the failure (line ${failure_at:-none})"
  fi
  # On stderr, but the usage after a wrong command line, only failures: a pipe gets no frame counter.
  "$grab" "$producer" --frames 2 --buffers 2 "${argv[@]}" 2>&1 >/dev/null |
    sed '/^usage: /,$d' | grep -v '^qrv_grab: ' >others
  [ -s others ] && fail "other lines on stderr: $(cat others)"
done <<CASES
2|--set Width||qrv_grab: --set Width: the '=' is missing \(--set Feature=Value\)
1|--set NoSuchFeature=1|^opened |qrv_grab: setting NoSuchFeature=1: no feature named NoSuchFeature
1|--set TriggerMode=On --timeout 300|^TriggerMode = On\$|qrv_grab: no frame within 300 ms
2|--save first --png-prefix $work/missing/dir/f||qrv_grab: --png-prefix $work/missing/dir/f: the folder $work/missing/dir does not exist
CASES

case_name="the listing shows a device's ID and model name escaped"
printf '%s' '{"Devices":[{"Device":{"Id":"x\u001b[2Jy","ModelName":"Cam\n\u001b[2J"}}]}' >"$work/escaped.json"
env "$config_file_variable=$work/escaped.json" "$grab" "$producer" --frames 1 --set Width=64 --set Height=48 >out 2>&1
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
grep -qxF '  device 0: x\x1b[2Jy (Cam\n\x1b[2J)' out || fail "not escaped in the listing"
grep -qxF 'opened x\x1b[2Jy' out || fail "not escaped where opened"
LC_ALL=C grep -q $'\x1b' out && fail "an escape byte reached the output"

# A file that is no producer, or a folder, stops the tool before it calls anything in it, with the path named.
printf 'not a library\n' >"$work/text.cti"
while IFS='|' read -r file message; do
  case_name="no producer: $file"
  "$grab" "$file" >out 2>&1
  status=$?
  [ "$status" -eq 1 ] || fail "exit status $status"
  grep -qF "$message" out || fail "not: $message"
  grep -q "^interface" out && fail "went on"
done <<CASES
$not_a_producer|qrv_grab: $not_a_producer is not a GenTL producer: it lacks 64 of the 64 GenTL functions: GCGetInfo, GCGetLastError, GCInitLib, GCCloseLib, TLOpen and 59 more
$work/text.cti|qrv_grab: cannot load the producer: $work/text.cti: 
$work/none.cti|qrv_grab: cannot load the producer: $work/none.cti: no such file
$work|qrv_grab: cannot load the producer: $work: a folder, not a producer file
CASES

case_name="a producer named without a folder is the file in the current folder"
mkdir -p "$work/here" "$work/elsewhere"
cp "$producer" "$work/here/qrv_virtcam.cti"
(cd "$work/here" && "$grab" qrv_virtcam.cti --frames 1 --set Width=64 --set Height=48) >out 2>&1
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q "^producer qrv_virtcam.cti" out || fail "another producer"

case_name="a producer named without a folder is not searched on the library path"
(cd "$work/elsewhere" && LD_LIBRARY_PATH="$work/here" "$grab" qrv_virtcam.cti --frames 1) >out 2>&1
status=$?
[ "$status" -eq 1 ] || fail "exit status $status"
grep -qF "qrv_grab: cannot load the producer: qrv_virtcam.cti: no such file" out || fail "no reason"

# The frame counter is rewritten in place on a terminal only: in a log it would make one long line. Each case:
# where stderr goes, the counter expected (a regular expression) or none.
while IFS='|' read -r where counter; do
  case_name="frame counter with stderr to $where"
  command=("$grab" "$producer" --frames 3 --set Width=64 --set Height=48)
  case $where in
    file) "${command[@]}" >out 2>&1; status=$? ;;
    pipe) "${command[@]}" 2>&1 | cat >out; status=${PIPESTATUS[0]} ;;
    terminal) script -qec "$(printf '%q ' "${command[@]}")" /dev/null </dev/null >out 2>&1; status=$? ;;
  esac
  [ "$status" -eq 0 ] || fail "exit status $status"
  grep -q "^complete frames 3, incomplete 0," out || fail "no counts"
  if [ -n "$counter" ]; then
    grep -qE "$counter" out || fail "no counter /$counter/"
  else
    grep -q $'\r' out && fail "a carriage return"
    grep -q "frame [0-9]/3" out && fail "a counter"
  fi
done <<CASES
file|
pipe|
terminal|$(printf '\r')frame 1/3$(printf '\r')frame 2/3$(printf '\r')frame 3/3
CASES

# A line printed while the counter shows takes the counter's line, and the counter shows again below it: no line of
# the terminal is left holding a counter but the last one.
case_name="frame counter around a frame written"
command=("$grab" "$producer" --frames 3 --set Width=64 --set Height=48 --save 1 --png-prefix "$work/counted")
script -qec "$(printf '%q ' "${command[@]}")" /dev/null </dev/null >out 2>&1
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
grep -aq "wrote $work/counted_1.png" out || fail "no frame written"
grep -aqE "frame [12]/3"$'\r?$' out && fail "a line holds a counter"
[ "$(grep -ao "frame 2/3" out | wc -l)" -eq 2 ] || fail "the counter does not show again after the frame written"

# The help shows each option's default; -h is --help.
for flag in --help -h; do
  case_name="$flag shows the defaults"
  "$grab" "$flag" >out 2>&1
  status=$?
  [ "$status" -eq 0 ] || fail "exit status $status"
  for line in "--interface N .*default 0" "--device N .*default 0" "--frames N .*default 10" \
    "--buffers N .*default 16" "--save .*default none" "--png-prefix PATH .*default frame\b" \
    "--timeout MS .*default 5000" "producer.cti .*default: the first .cti .*GENICAM_GENTL64_PATH"; do
    grep -Eq -- "^ *$line" out || fail "no line /$line/"
  done
done

exit $((failures > 0))
