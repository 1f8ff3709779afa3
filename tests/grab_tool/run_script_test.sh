#!/usr/bin/env bash
# run_script_test.sh <qrv_grab> <producer.cti> <scripts dir>: run.sh, copied into a scratch tree whose set-up and
# build scripts do nothing and whose build/ holds the grab tool and the producer, grabs into build/grab/ case by
# case: what the folder holds after a run that writes frames, one that writes none, and one that fails after
# writing one.
set -uo pipefail
grab=$1
producer=$2
scripts=$3
source "$(dirname "$0")/script_cases.bash"

root="$work/root"
mkdir -p "$root/scripts" "$root/build/tools/grab" "$root/build/producer"
cp "$scripts/run.sh" "$scripts/usage.bash" "$root/scripts"
for script in setup.sh build.sh; do
  printf '#!/bin/sh\n' >"$root/scripts/$script"
  chmod +x "$root/scripts/$script"
done
ln -s "$producer" "$root/build/producer/qrv_virtcam.cti"
# A stand-in tool that writes frame 0 at the prefix it is given and then fails, as a run that loses the next
# frame does.
printf '#!/bin/sh\ncase "$1" in /dev/null/*) exit 1 ;; esac\nwhile [ $# -gt 1 ]; do [ "$1" != --png-prefix ] || echo frame >"$2_0.png"; shift; done\nexit 1\n' \
  >"$work/writes_one_then_fails"
chmod +x "$work/writes_one_then_fails"

frames="$root/build/grab"
# The folder as it stands: its entries with their times, and its files' contents.
snapshot() {
  if [ -e "$frames" ]; then
    (cd "$frames" && find . -mindepth 1 -printf '%p %y %T@\n' | sort && find . -type f -exec sha1sum {} + | sort)
  else
    echo "no folder"
  fi
}

# An earlier run's files (frames of another size, a file of the user's in a folder), or no folder at all; the
# tool; run.sh's options; its status; what the folder holds then: the earlier files as they were, or only these
# frames of this run.
while IFS='|' read -r earlier tool arguments expected_status holds; do
  read -ra argv <<<"$arguments"
  case_name="$tool run.sh $arguments, $earlier before"
  rm -rf "$frames"
  if [ "$earlier" = files ]; then
    mkdir -p "$frames/notes"
    echo "an earlier frame" >"$frames/frame_0.png"
    echo "an earlier frame" >"$frames/frame_99.png"
    echo "the user's" >"$frames/notes/kept.txt"
  fi
  before=$(snapshot)
  rm -f "$root/build/tools/grab/qrv_grab"
  if [ "$tool" = real ]; then
    ln -s "$grab" "$root/build/tools/grab/qrv_grab"
  else
    ln -s "$work/$tool" "$root/build/tools/grab/qrv_grab"
  fi
  "$root/scripts/run.sh" "${argv[@]}" </dev/null >"$work/out" 2>&1
  status=$?
  [ "$status" -eq "$expected_status" ] || fail "exit status $status"
  if [ "$holds" = "as before" ]; then
    [ "$(snapshot)" = "$before" ] || fail "the folder changed: $(snapshot)"
  else
    listed=$(cd "$frames" 2>/dev/null && find . -mindepth 1 | sort | xargs)
    [ "$listed" = "$holds" ] || fail "the folder holds: $listed"
    for file in $holds; do
      grep -q "an earlier frame" "$frames/$file" && fail "$file is the earlier run's"
    done
  fi
  leftover=$(find "$root/build" -maxdepth 1 -name 'grab?*')
  [ -z "$leftover" ] || fail "left behind: $leftover"
done <<'CASES'
files|real|--frames 2 --set NoSuchFeature=1|1|as before
files|real|--frames 2 --set TriggerMode=On --timeout 300|1|as before
none|real|--frames 2 --set NoSuchFeature=1|1|as before
files|real|--frames 2 --set Width=64 --set Height=48|0|./frame_0.png ./frame_1.png
none|real|--frames 2 --set Width=64 --set Height=48 --save last|0|./frame_1.png
files|writes_one_then_fails|--frames 2|1|./frame_0.png
CASES

case_name="a --png-prefix of the caller's leaves build/grab/ alone"
mkdir -p "$frames" && echo "an earlier frame" >"$frames/frame_0.png"
before=$(snapshot)
rm -f "$root/build/tools/grab/qrv_grab" && ln -s "$grab" "$root/build/tools/grab/qrv_grab"
"$root/scripts/run.sh" --frames 1 --set Width=64 --set Height=48 --png-prefix "$work/mine" </dev/null >"$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
[ -f "$work/mine_0.png" ] || fail "not written at the caller's prefix"
[ "$(snapshot)" = "$before" ] || fail "the folder changed: $(snapshot)"

exit $((failures > 0))
