#!/usr/bin/env bash
# user_mistakes_test.sh <qrv_grab> <qrv_tl_info> <producer.cti> <shared library that is no producer> <library of
# GenTL functions that fail> <library that lacks two GenTL functions> <the project's version>: the mistakes a user
# makes on the tools' command lines, each answered with the status it gets and a line that names the user's input in
# the user's words, with the near name where one is near; --version; and a standard output that cannot be written.
set -uo pipefail
grab=$1
tl_info=$2
producer=$3
not_a_producer=$4
stubs=$5
partial=$6
version=$7
source "$(dirname "$0")/script_cases.bash"
cd "$work"
# A producer whose name starts with '-', and one named without a folder, in the current folder.
cp "$producer" "$work/-x.cti"
cp "$producer" "$work/qrv_virtcam.cti"

# Each case: the tool, its arguments (one word each, "" for an empty one), the status, the line it prints. The
# grab tool's frames are small: a case that grabs grabs one.
while IFS='|' read -r tool arguments expected_status line; do
  eval "argv=($arguments)"
  case_name="${tool##*/} $arguments"
  "${!tool}" "${argv[@]}" >out 2>&1
  status=$?
  [ "$status" -eq "$expected_status" ] || fail "exit status $status"
  grep -qxF -- "$line" out || fail "not: $line"
  grep -q "ArvGc" out && fail "a GenApi library's class name"
done <<CASES
grab|-x|2|qrv_grab: unknown option -x
grab|qrv_virtcam.cti -v|2|qrv_grab: unknown option -v
grab|qrv_virtcam.cti -|2|qrv_grab: unknown option -
grab|qrv_virtcam.cti --frame 5|2|qrv_grab: unknown option --frame; did you mean --frames?
grab|qrv_virtcam.cti --frames 0|2|qrv_grab: --frames must be at least 1
grab|qrv_virtcam.cti --buffers 0|2|qrv_grab: --buffers must be at least 1
grab|qrv_virtcam.cti --set Width 640|2|qrv_grab: --set Width: the '=' is missing (--set Feature=Value)
grab|qrv_virtcam.cti --png-prefix shot|2|qrv_grab: --png-prefix shot saves nothing: --save chooses the frames
grab|qrv_virtcam.cti --version|0|qrv_grab $version
grab|./-x.cti --frames 1 --set Width=64 --set Height=48|0|producer ./-x.cti
grab|""|2|qrv_grab: the producer path is empty
grab|qrv_virtcam.cti --set Width=|2|qrv_grab: --set Width=: no value for Width
grab|qrv_virtcam.cti --save ""|2|qrv_grab: bad value for --save: ""
grab|qrv_virtcam.cti --save 1,|2|qrv_grab: bad value for --save: 1,
grab|qrv_virtcam.cti --frames 1 --execute Width|1|qrv_grab: executing Width: Width is an Integer, not a command
grab|qrv_virtcam.cti --frames 1 --execute NoSuchCmd|1|qrv_grab: executing NoSuchCmd: no feature named NoSuchCmd
grab|qrv_virtcam.cti --frames 1 --execute UserSetSav|1|qrv_grab: executing UserSetSav: no feature named UserSetSav; did you mean UserSetSave?
grab|qrv_virtcam.cti --frames 1 --set Widht=640|1|qrv_grab: setting Widht=640: no feature named Widht; did you mean Width?
grab|qrv_virtcam.cti --frames 1 --set UserSetSave=1|1|qrv_grab: UserSetSave is a command: --execute UserSetSave
grab|qrv_virtcam.cti --frames 1 --set AcquisitionStart=1|1|qrv_grab: AcquisitionStart is a command: --execute AcquisitionStart
grab|qrv_virtcam.cti --frames 1 --set ImageFormatControl=1|1|qrv_grab: setting ImageFormatControl=1: ImageFormatControl is a Category, not a value
grab|qrv_virtcam.cti --frames 1 --set PixelFormat=mono8|1|qrv_grab: setting PixelFormat=mono8: PixelFormat has no entry mono8; did you mean Mono8?
grab|qrv_virtcam.cti --frames 1 --set ExposureAuto=Of|1|qrv_grab: setting ExposureAuto=Of: ExposureAuto has no entry Of; did you mean Off?
grab|qrv_virtcam.cti --frames 1 --set ExposureAuto=Sometimes|1|qrv_grab: setting ExposureAuto=Sometimes: ExposureAuto has no entry Sometimes; its entries are Off, Continuous
grab|qrv_virtcam.cti --frames 1 --set PixelFormat=Purple|1|qrv_grab: setting PixelFormat=Purple: PixelFormat has no entry Purple among its 44 entries
grab|qrv_virtcam.cti --frames 1 --set Width=0|1|qrv_grab: setting Width=0: Width is at least 16
grab|qrv_virtcam.cti --frames 1 --set ExposureTime=100000000|1|qrv_grab: setting ExposureTime=100000000: ExposureTime is at most 4000000
grab|qrv_virtcam.cti --frames 1 --set Height=8193|1|qrv_grab: setting Height=8193: Height is at most 8192
grab|qrv_virtcam.cti --frames 1 --set Width=99999999999999999999|1|qrv_grab: setting Width=99999999999999999999: Width is at most 8192
grab|qrv_virtcam.cti --frames 1 --set ReverseX=yes|1|qrv_grab: setting ReverseX=yes: ReverseX takes true, false, 1 or 0, not yes
grab|qrv_virtcam.cti --frames 1 --set Width=64 --set Height=48 --set ReverseX=1|0|ReverseX = true
grab|qrv_virtcam.cti --frames 1 --set Width=64 --set Height=48 --set ExposureTime=4000000|0|ExposureTime = 4000000
grab|qrv_virtcam.cti --frames 1 --set Width=64 --set Height=48 --set AcquisitionFrameRate=29.97|0|AcquisitionFrameRate = 29.97
grab|$partial|1|qrv_grab: $partial is not a GenTL producer: it lacks 2 of the 64 GenTL functions: DSGetNumFlows, DSGetFlowInfo
grab|$stubs|1|qrv_grab: GCInitLib failed (-1003)
tl_info|--bogus|2|qrv_tl_info: unknown option --bogus
tl_info|--hlep|2|qrv_tl_info: unknown option --hlep; did you mean --help?
tl_info|--version|0|qrv_tl_info $version
tl_info|-x.cti|2|qrv_tl_info: unknown option -x.cti
tl_info|./-x.cti|0|Path     $work/-x.cti
tl_info|qrv_virtcam.cti|0|Path     $work/qrv_virtcam.cti
tl_info|qrv_virtcam.cti other.cti|2|qrv_tl_info: more than one producer path: other.cti
tl_info|""|2|qrv_tl_info: the producer path is empty
tl_info|none.cti|1|qrv_tl_info: cannot load the producer: none.cti: no such file
tl_info|$work|1|qrv_tl_info: cannot load the producer: $work: a folder, not a producer file
tl_info|$not_a_producer|1|qrv_tl_info: $not_a_producer is not a GenTL producer: it lacks 64 of the 64 GenTL functions: GCGetInfo, GCGetLastError, GCInitLib, GCCloseLib, TLOpen and 59 more
tl_info|$partial|1|qrv_tl_info: $partial is not a GenTL producer: it lacks 2 of the 64 GenTL functions: DSGetNumFlows, DSGetFlowInfo
tl_info|$stubs|1|qrv_tl_info: GCInitLib failed (-1003)
CASES

# The help of qrv_tl_info, on standard output: how it finds the producer.
for flag in --help -h; do
  case_name="qrv_tl_info $flag"
  "$tl_info" "$flag" >out 2>/dev/null
  status=$?
  [ "$status" -eq 0 ] || fail "exit status $status"
  grep -q "^usage: qrv_tl_info \[producer.cti\]" out && grep -q "GENICAM_GENTL64_PATH" out && grep -qF "./-name" out ||
    fail "no usage"
done

# A standard output that cannot be written (a full disk, or closed) fails the run once all else is done, and the
# failure names it, as coreutils do. Each case: the tool, its arguments, where standard output goes, the line on
# standard error.
while IFS='|' read -r tool arguments output line; do
  eval "argv=($arguments)"
  case_name="${tool##*/} $arguments, standard output $output"
  case $output in
    full) "${!tool}" "${argv[@]}" >/dev/full 2>out ;;
    closed) "${!tool}" "${argv[@]}" >&- 2>out ;;
  esac
  status=$?
  [ "$status" -eq 1 ] || fail "exit status $status"
  grep -qxF -- "$line" out || fail "not: $line"
done <<CASES
tl_info|qrv_virtcam.cti|full|qrv_tl_info: cannot write to standard output: No space left on device
tl_info|qrv_virtcam.cti|closed|qrv_tl_info: cannot write to standard output: Bad file descriptor
tl_info|--help|full|qrv_tl_info: cannot write to standard output: No space left on device
tl_info|--version|closed|qrv_tl_info: cannot write to standard output: Bad file descriptor
grab|qrv_virtcam.cti --frames 2 --set Width=64 --set Height=48|full|qrv_grab: cannot write to standard output: No space left on device
grab|qrv_virtcam.cti --frames 2 --set Width=64 --set Height=48|closed|qrv_grab: cannot write to standard output: Bad file descriptor
grab|--help|full|qrv_grab: cannot write to standard output: No space left on device
grab|--version|closed|qrv_grab: cannot write to standard output: Bad file descriptor
CASES

case_name="a run that fails and cannot write its output names both"
"$grab" qrv_virtcam.cti --frames 1 --set Widht=640 >/dev/full 2>out
status=$?
[ "$status" -eq 1 ] || fail "exit status $status"
grep -qxF "qrv_grab: setting Widht=640: no feature named Widht; did you mean Width?" out || fail "no reason"
grep -qxF "qrv_grab: cannot write to standard output: No space left on device" out || fail "no output failure"

exit $((failures > 0))
